! SPDX-License-Identifier: Apache-2.0
! A whole session of a Fortran caller: read the definitions, build an instance, size, store,
! retrieve, dump and close; the message file and the dump are compared with expected files.
program round_trip
    use reposit_int
    use rp_checks
    implicit none
    integer(8) :: status, root, other, unit1, unit2, store
    integer(8) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts
    integer(8), allocatable :: ints(:), int_counts(:), real_counts(:), char_counts(:)
    real(8), allocatable :: reals(:)
    character(len=:), allocatable :: chars

    call RPINIT('round_trip_messages.txt', status)
    call check_int(status, 0_8, 'RPINIT status')
    call RPREAD('RP_FORTRAN_DATA', 'plant.def', status)
    call check_int(status, 0_8, 'RPREAD status')
    call RPREAD('RP_FORTRAN_DATA', 'plant.def', status)
    call check_int(status, 0_8, 'RPREAD status of a file read before')

    call RPNEW('Works', 'plant', root, status)
    call check_int(status, 0_8, 'RPNEW status')
    call RPNEW('WORKS', 'Plant', other, status)
    call check_int(status, 2_8, 'RPNEW status of a name in use')
    call RPALLO('Works', 'Unit', root, unit1, status)
    call RPALLO('Works', 'Store', root, store, status)
    call RPALLO('Works', 'Unit', root, unit2, status)
    call check_int(status, 0_8, 'RPALLO status')

    ! Sized before anything is stored: every selected attribute counts, arrays and strings
    ! with no data count 0 values.
    call sizes()
    call check(all([n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts] == &
                   [3_8, 2_8, 2_8, 2_8, 0_8, 3_8]), 'sizes before storing')

    ! Site code and label; per unit id, power, levels, curve and tag.
    ints = [7_8, 1_8, 10_8, 11_8, 2_8, 12_8]
    int_counts = [2_8, 1_8]
    reals = [2.5_8, 0.5_8, -4.0_8]
    real_counts = [1_8, 0_8]
    chars = 'okAB2'
    char_counts = [2_8, 1_8, 2_8]
    call RPPUTD('Works', 'Everything', 6_8, ints, 2_8, int_counts, 3_8, reals, 2_8, real_counts, &
                5_8, chars, 3_8, char_counts, status)
    call check_int(status, 0_8, 'RPPUTD status')
    call RPPUTD('Works', 'Nothing', 6_8, ints, 2_8, int_counts, 3_8, reals, 2_8, real_counts, &
                5_8, chars, 3_8, char_counts, status)
    call check_int(status, 2_8, 'RPPUTD status of an unknown access')

    ! Retrieved into arrays of the sizes the library reports, the values come back in place.
    call sizes()
    call check(all([n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts] == &
                   [6_8, 2_8, 3_8, 2_8, 5_8, 3_8]), 'sizes after storing')
    deallocate (ints, int_counts, reals, real_counts, chars, char_counts)
    allocate (ints(n_ints), int_counts(n_int_counts), reals(n_reals), &
              real_counts(n_real_counts), char_counts(n_char_counts))
    allocate (character(len=n_chars) :: chars)
    call RPGETD('Works', 'Everything', n_ints, ints, n_int_counts, int_counts, n_reals, reals, &
                n_real_counts, real_counts, n_chars, chars, n_char_counts, char_counts, status)
    call check_int(status, 0_8, 'RPGETD status')
    call check(all(ints == [7_8, 1_8, 10_8, 11_8, 2_8, 12_8]), 'ints retrieved')
    call check(all(int_counts == [2_8, 1_8]), 'int_counts retrieved')
    call check(all(reals == [2.5_8, 0.5_8, -4.0_8]), 'reals retrieved')
    call check(all(real_counts == [1_8, 0_8]), 'real_counts retrieved')
    call check_text(chars, 'okAB2', 'chars retrieved')
    call check(all(char_counts == [2_8, 1_8, 2_8]), 'char_counts retrieved')

    ! Each flag passes its low 32 bits: 2**32 selects nothing, so only instances are dumped.
    call RPDUMP('round_trip_dump.txt', 2_8**32, 0_8, 1_8, status)
    call check_int(status, 0_8, 'RPDUMP status')
    call RPCLOS()

    call check_file('round_trip_messages.txt', 'fortran_data/round_trip_messages.expected')
    call check_file('round_trip_dump.txt', 'fortran_data/round_trip_dump.expected')
    deallocate (ints, int_counts, reals, real_counts, chars, char_counts)
    call finish()

contains

    subroutine sizes()
        call RPGETS('Works', 'Everything', n_ints, n_int_counts, n_reals, n_real_counts, &
                    n_chars, n_char_counts, status)
        call check_int(status, 0_8, 'RPGETS status')
    end subroutine sizes

end program round_trip
