! SPDX-License-Identifier: Apache-2.0
! The program of geometry.c in Fortran, through the interface module: reads the engine model,
! makes an engine of one cylinder, stores its geometry through an access, reads it back and
! dumps the repository. Run it in the folder that holds engine.def (its build folder has a
! copy), or with REPOSIT_EXAMPLES set to that folder.
program geometry
    use reposit_int
    implicit none
    integer(8) :: status, engine, cylinder, failures
    integer(8) :: no_ints(1), no_counts(1)
    real(8) :: stored(3), read(3)
    character(len=1) :: no_chars

    failures = 0
    call RPINIT('geometry.messages', status)
    call check('RPINIT', status)
    call RPREAD('REPOSIT_EXAMPLES', 'engine.def', status)
    call check('RPREAD', status)

    call RPNEW('E1', 'Engine', engine, status)
    call check('RPNEW', status)
    call RPALLO('E1', 'Cylinder', engine, cylinder, status)
    call check('RPALLO', status)

    ! The access Geometry selects the displacement, then each cylinder's bore and stroke.
    stored = [0.0005d0, 0.086d0, 0.086d0]
    call RPPUTD('E1', 'Geometry', 0_8, no_ints, 0_8, no_counts, 3_8, stored, 0_8, no_counts, &
                0_8, no_chars, 0_8, no_counts, status)
    call check('RPPUTD', status)
    call RPGETD('E1', 'Geometry', 0_8, no_ints, 0_8, no_counts, 3_8, read, 0_8, no_counts, &
                0_8, no_chars, 0_8, no_counts, status)
    call check('RPGETD', status)
    write (*, '(a, f6.4, a, f5.3, a, f5.3, a)') 'displacement ', read(1), ' m3, bore ', &
        read(2), ' m, stroke ', read(3), ' m'

    call RPDUMP('geometry.dump', 1_8, 1_8, 1_8, status)
    call check('RPDUMP', status)
    call RPCLOS()
    if (failures /= 0) stop 1

contains

    subroutine check(call_name, code)
        character(len=*), intent(in) :: call_name
        integer(8), intent(in) :: code
        if (code /= 0) then
            write (*, '(a, a, i0, a)') call_name, ': status ', code, &
                ' (geometry.messages tells more)'
            failures = failures + 1
        end if
    end subroutine check

end program geometry
