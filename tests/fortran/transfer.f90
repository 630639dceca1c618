! SPDX-License-Identifier: Apache-2.0
! Transfers through the Fortran entry points: integers narrowed on the way in and
! sign-extended on the way out, characters, sizes, and calls that must leave arrays alone.
program transfer
    use reposit_int
    use rp_checks
    implicit none
    character(len=1), parameter :: nul = achar(0)
    integer(8), parameter :: all_bits = -1_8, stale = 123456789012_8
    integer(8) :: status, root, unit, parent
    integer(8) :: ints(4), int_counts(2), real_counts(2), char_counts(2)
    integer(8) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts
    real(8) :: reals(3)
    character(len=12) :: text
    character(len=3) :: short

    call RPINIT('transfer_messages.txt', status)
    call RPREAD('RP_FORTRAN_DATA', 'plant.def', status)
    call check_int(status, 0_8, 'RPREAD status')
    call RPNEW('T1', 'Plant', root, status)
    parent = root
    call RPALLO('T1', 'Unit', parent, unit, status)
    call check_int(status, 0_8, 'RPALLO status')

    ! Numbers: the site's code, the unit's id and levels. Only the low 32 bits go in.
    ints = [1_8, -2_8, 2_8**32 + 5_8, 0_8]
    int_counts = [1_8, 0_8]
    status = all_bits
    call RPPUTD('T1', 'Numbers', 3_8, ints, 1_8, int_counts, 0_8, reals, 0_8, real_counts, &
                0_8, ' ', 0_8, char_counts, status)
    call check_int(status, 0_8, 'RPPUTD status')
    ints = stale
    int_counts = stale
    call RPGETD('T1', 'Numbers', 3_8, ints, 1_8, int_counts, 0_8, reals, 0_8, real_counts, &
                0_8, text, 0_8, char_counts, status)
    call check_int(status, 0_8, 'RPGETD status')
    call check_int(ints(1), 1_8, 'code as stored')
    call check_int(ints(2), -2_8, 'negative id, sign-extended')
    call check_int(ints(3), 5_8, 'level: the low 32 bits of 2**32 + 5')
    call check_int(ints(4), stale, 'ints beyond n_ints')
    call check_int(int_counts(1), 1_8, 'level count')
    call check_int(int_counts(2), stale, 'int_counts beyond n_int_counts')

    ints(1) = -7
    call RPPUTD('T1', 'Numbers', 1_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                0_8, ' ', 0_8, char_counts, status)
    ints = stale
    call RPGETD('T1', 'Numbers', 1_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                0_8, text, 0_8, char_counts, status)
    call check_int(ints(1), -7_8, 'RPGETD of -7')

    ! No values asked for: nothing is looked up, and every array stays as it was, the count
    ! arrays included even when their counts are positive.
    call fill_stale()
    status = all_bits
    call RPPUTD('Nowhere', 'Numbers', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, &
                real_counts, 0_8, text, 0_8, char_counts, status)
    call check_int(status, 0_8, 'RPPUTD status with all counts 0')
    call RPGETD('Nowhere', 'Numbers', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, &
                real_counts, 0_8, text, 0_8, char_counts, status)
    call check_int(status, 0_8, 'RPGETD status with all counts 0')
    call check_stale('all counts 0')
    call RPGETD('T1', 'Everything', 0_8, ints, 2_8, int_counts, -1_8, reals, 2_8, real_counts, &
                0_8, text, 2_8, char_counts, status)
    call check_int(status, 0_8, 'RPGETD status with only count arrays')
    call check_stale('only count arrays')

    ! Characters: what the operation retrieves, then 0 bytes up to n_chars, then the
    ! variable's previous contents.
    char_counts = [2_8, 3_8]
    call RPPUTD('T1', 'Labels', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                5_8, 'abXYZ', 2_8, char_counts, status)
    call check_int(status, 0_8, 'RPPUTD status of labels')
    text = repeat('#', 12)
    char_counts = stale
    call RPGETD('T1', 'Labels', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                8_8, text, 2_8, char_counts, status)
    call check_text(text, 'abXYZ' // repeat(nul, 3) // '####', 'chars after RPGETD')
    call check_int(char_counts(1), 2_8, 'label length')
    call check_int(char_counts(2), 3_8, 'tag length')

    ! n_chars beyond the variable's length: only the variable's own characters take part.
    char_counts = [2_8, 4_8]
    call RPPUTD('T1', 'Labels', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                40_8, 'pqr', 2_8, char_counts, status)
    short = '###'
    call RPGETD('T1', 'Labels', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                40_8, short, 2_8, char_counts, status)
    call check_text(short, 'pqr', 'chars after RPGETD with n_chars beyond the variable')
    call check_int(char_counts(2), 1_8, 'tag length as far as the variable reaches')
    call RPGETD('T1', 'Labels', 0_8, ints, 0_8, int_counts, 0_8, reals, 0_8, real_counts, &
                12_8, text, 2_8, char_counts, status)
    call check_text(text, 'pqr' // repeat(nul, 9), 'tag stored from the variable alone')
    call check_int(char_counts(2), 4_8, 'tag length as stored')

    ! Sizes, every output cleared in all 64 bits first.
    call sizes('T1', 0_8)
    call check_int(n_ints, 3_8, 'n_ints')
    call check_int(n_int_counts, 1_8, 'n_int_counts')
    call check_int(n_reals, 1_8, 'n_reals')
    call check_int(n_real_counts, 1_8, 'n_real_counts')
    call check_int(n_chars, 6_8, 'n_chars')
    call check_int(n_char_counts, 2_8, 'n_char_counts')
    call sizes('Nowhere', 1_8)
    call check_int(n_ints + n_int_counts + n_reals + n_real_counts + n_chars + n_char_counts, &
                   0_8, 'sizes of an unknown instance')

    ! Reals travel unconverted.
    reals = [2.5_8, 1.5_8, -3.25_8]
    real_counts = [2_8, 0_8]
    call RPPUTD('T1', 'Everything', 0_8, ints, 0_8, int_counts, 3_8, reals, 1_8, real_counts, &
                0_8, ' ', 0_8, char_counts, status)
    reals = 0
    real_counts = stale
    call RPGETD('T1', 'Everything', 0_8, ints, 0_8, int_counts, 3_8, reals, 1_8, real_counts, &
                0_8, text, 0_8, char_counts, status)
    call check(all(reals == [2.5_8, 1.5_8, -3.25_8]), 'reals as stored')
    call check_int(real_counts(1), 2_8, 'curve length')

    call RPCLOS()
    call check_file('transfer_messages.txt', 'fortran_data/transfer_messages.expected')
    call finish()

contains

    subroutine sizes(instance, expected_status)
        character(len=*), intent(in) :: instance
        integer(8), intent(in) :: expected_status
        n_ints = all_bits
        n_int_counts = all_bits
        n_reals = all_bits
        n_real_counts = all_bits
        n_chars = all_bits
        n_char_counts = all_bits
        status = all_bits
        call RPGETS(instance, 'Everything', n_ints, n_int_counts, n_reals, n_real_counts, &
                    n_chars, n_char_counts, status)
        call check_int(status, expected_status, 'RPGETS status for ' // instance)
    end subroutine sizes

    subroutine fill_stale()
        ints = stale
        int_counts = stale
        real_counts = stale
        char_counts = stale
        reals = 3.5_8
        text = 'leave-intact'
    end subroutine fill_stale

    subroutine check_stale(what)
        character(len=*), intent(in) :: what
        call check(all(ints == stale), 'ints untouched, ' // what)
        call check(all(int_counts == stale), 'int_counts untouched, ' // what)
        call check(all(real_counts == stale), 'real_counts untouched, ' // what)
        call check(all(char_counts == stale), 'char_counts untouched, ' // what)
        call check(all(reals == 3.5_8), 'reals untouched, ' // what)
        call check_text(text, 'leave-intact', 'chars untouched, ' // what)
    end subroutine check_stale

end program transfer
