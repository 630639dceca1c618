! SPDX-License-Identifier: Apache-2.0
! A Fortran caller of reposit_int: reads the engine model, builds a one-cylinder engine,
! stores and retrieves its valve train through the Valves access, queries and dumps it.
!
! Run it with REPOSIT_EXAMPLES set to the folder that holds engine.def. It writes
! engine_fortran.messages and engine_fortran.dump into the current folder.
program engine_example
    use reposit_int
    implicit none
    integer(8) :: status, root, cylinder, valve, n_objects, failures
    integer(8) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts
    integer(8) :: ints(8), int_counts(2), no_counts(1), valves(4)
    real(8) :: reals(4)
    character(len=1) :: no_chars

    failures = 0
    call RPINIT('engine_fortran.messages', status)
    call report('RPINIT', status)
    call RPREAD('REPOSIT_EXAMPLES', 'engine.def', status)
    call report('RPREAD engine.def', status)

    call RPNEW('F1', 'Engine', root, status)
    call report('RPNEW F1 of template Engine', status)
    call RPALLO('F1', 'Cylinder', root, cylinder, status)
    call report('RPALLO Cylinder under the root', status)
    call RPALLO('F1', 'Valve', cylinder, valve, status)
    call RPALLO('F1', 'Valve', cylinder, valve, status)
    call report('RPALLO two Valves under the cylinder', status)

    ! Valves: index, firing angles (a count entry of 2), then each valve's kind and lift.
    ints(1:5) = [1_8, 0_8, 360_8, 1_8, 2_8]
    int_counts(1) = 2
    reals(1:2) = [0.010d0, 0.009d0]
    call RPPUTD('F1', 'Valves', 5_8, ints, 1_8, int_counts, 2_8, reals, 0_8, no_counts, &
                0_8, no_chars, 0_8, no_counts, status)
    call report('RPPUTD F1 through Valves', status)

    call RPGETS('F1', 'Valves', n_ints, n_int_counts, n_reals, n_real_counts, n_chars, &
                n_char_counts, status)
    call report('RPGETS F1 through Valves', status)
    write (*, '(a, 6(1x, i0))') '  sizes:', n_ints, n_int_counts, n_reals, n_real_counts, &
        n_chars, n_char_counts

    ints = 0
    reals = 0
    call RPGETD('F1', 'Valves', n_ints, ints, n_int_counts, int_counts, n_reals, reals, &
                n_real_counts, no_counts, n_chars, no_chars, n_char_counts, no_counts, status)
    call report('RPGETD F1 through Valves', status)
    write (*, '(a, 5(1x, i0))') '  integers:', ints(1:5)
    write (*, '(a, 2(1x, f6.3))') '  lifts:', reals(1:2)

    call RPQERY('F1', 'valve', cylinder, 4_8, valves, n_objects, status)
    call report('RPQERY valves of the cylinder', status)
    write (*, '(a, i0, a, l1)') '  ', n_objects, ' valves; third entry empty: ', valves(3) == -1

    call RPDUMP('engine_fortran.dump', 1_8, 0_8, 1_8, status)
    call report('RPDUMP engine_fortran.dump', status)
    call RPCLOS()
    write (*, '(a)') 'RPCLOS'
    if (failures /= 0) stop 1

contains

    subroutine report(what, code)
        character(len=*), intent(in) :: what
        integer(8), intent(in) :: code
        write (*, '(a, t46, a, i0)') what, 'status ', code
        if (code /= 0) failures = failures + 1
    end subroutine report

end program engine_example
