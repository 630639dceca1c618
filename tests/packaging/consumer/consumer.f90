! SPDX-License-Identifier: Apache-2.0
! An outside Fortran program: reads a definition file and dumps it through the installed
! library, with the installed interface module.
program consumer
    use reposit_int
    implicit none
    integer(8) :: status
    character(len=256) :: definitions, dump

    call get_command_argument(1, definitions)
    call get_command_argument(2, dump)
    call RPINIT('consumer_fortran.messages', status)
    call RPREAD('', trim(definitions), status)
    if (status /= 0) stop 1
    call RPDUMP(trim(dump), 1_8, 1_8, 1_8, status)
    call RPCLOS()
    print '(a, i0)', 'dump status ', status
    if (status /= 0) stop 1
end program consumer
