! SPDX-License-Identifier: Apache-2.0
! Saving and restoring from Fortran: an instance with values saved, deleted and restored
! dumps as before; the statuses of each failure arrive in all 64 bits.
program saved
    use reposit_int
    use rp_checks
    implicit none
    integer(8) :: status, root, unit
    character(len=8) :: padded = 'Works'

    call RPINIT('saved_messages.txt', status)
    call RPREAD('RP_FORTRAN_DATA', 'plant.def', status)
    call check_int(status, 0_8, 'RPREAD status')
    call RPNEW('Works', 'Plant', root, status)
    call RPALLO('Works', 'Unit', root, unit, status)
    call RPPUTD('Works', 'Everything', 4_8, [7_8, 2_8, 1_8, 3_8], 1_8, [2_8], 3_8, &
                [0.1_8, -0.0_8, 1.0e300_8], 1_8, [2_8], 3_8, 'okA', 2_8, [2_8, 1_8], status)
    call check_int(status, 0_8, 'RPPUTD status')
    call RPDUMP('saved_before.dump', 0_8, 0_8, 1_8, status)

    ! Names are passed untrimmed: the padded one names no instance.
    call RPSAVE('saved_fortran.saved', padded, status)
    call check_int(status, 2_8, 'RPSAVE status of a padded name')
    call RPSAVE('saved_fortran.saved', trim(padded), status)
    call check_int(status, 0_8, 'RPSAVE status')
    call RPSAVE('', '', status)
    call check_int(status, 1_8, 'RPSAVE status without a file name')

    call RPREST('', 'saved_fortran.saved', status)
    call check_int(status, 4_8, 'RPREST status while the instance exists')
    call RPDELE('Works', status)
    call RPREST('', 'saved_fortran.saved', status)
    call check_int(status, 0_8, 'RPREST status')
    call RPREST('', 'no_such.saved', status)
    call check_int(status, 1_8, 'RPREST status of a missing file')
    call RPDUMP('saved_after.dump', 0_8, 0_8, 1_8, status)
    call RPCLOS()

    call check_file('saved_after.dump', 'saved_before.dump')
    call finish()
end program saved
