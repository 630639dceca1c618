! SPDX-License-Identifier: Apache-2.0
! Instances through the Fortran entry points: untrimmed names, lookups, allocation, queries,
! statuses cleared in all 64 bits, and the lock held across a call.
program instances
    use reposit_int
    use rp_checks
    implicit none
    character(len=8) :: padded
    integer(8) :: status, root, found, unit1, unit2, untouched, null_parent, n_objects
    integer(8) :: objects(4)
    integer(8), parameter :: all_bits = -1_8

    status = all_bits
    call RPINIT('instances_messages.txt', status)
    call check_int(status, 0_8, 'RPINIT status')
    call RPREAD('RP_FORTRAN_DATA', 'plant.def', status)
    call check_int(status, 0_8, 'RPREAD status')

    ! A blank-padded variable: its blanks belong to the name.
    padded = 'S1'
    root = 0
    call RPNEW(padded, 'Plant', root, status)
    call check_int(status, 0_8, 'RPNEW status')
    call check(root /= 0, 'RPNEW gives a root handle')
    found = 12345
    status = all_bits
    call RPFIND('S1', found, status)
    call check_int(found, 0_8, 'RPFIND of the trimmed name finds nothing')
    call check_int(status, 0_8, 'RPFIND status of the trimmed name')
    ! Inside RPLOCK the entry points take the lock again; RPUNLK lets go of it.
    call RPLOCK()
    call RPFIND(padded, found, status)
    call RPUNLK()
    call check_int(found, root, 'RPFIND of the padded name')

    found = 12345
    status = all_bits
    call RPFIND('Nowhere', found, status)
    call check_int(found, 0_8, 'RPFIND of an unknown name leaves root 0')
    call check_int(status, 0_8, 'RPFIND status of an unknown name')

    ! Allocation: the new handle on success, the old value kept on failure.
    unit1 = 0
    status = all_bits
    call RPALLO(padded, 'unit', root, unit1, status)
    call check_int(status, 0_8, 'RPALLO status on success')
    call check(unit1 /= 0 .and. unit1 /= root, 'RPALLO gives a new handle')
    call RPALLO(padded, 'Unit', root, unit2, status)
    call check_int(status, 0_8, 'RPALLO status of the second unit')

    untouched = 777
    null_parent = 0
    status = all_bits
    call RPALLO(padded, 'Unit', null_parent, untouched, status)
    call check_int(status, 2_8, 'RPALLO status with a null parent')
    call check_int(untouched, 777_8, 'RPALLO keeps new_object on failure')
    status = all_bits
    call RPALLO(padded, 'Boiler', root, untouched, status)
    call check_int(status, 3_8, 'RPALLO status of an unknown kind')
    call check_int(untouched, 777_8, 'RPALLO keeps new_object on an unknown kind')

    ! A query: two handles, then -1 in the entries left over.
    objects = 0
    n_objects = all_bits
    status = all_bits
    call RPQERY(padded, 'Unit', root, 4_8, objects, n_objects, status)
    call check_int(status, 0_8, 'RPQERY status')
    call check_int(n_objects, 2_8, 'RPQERY n_objects')
    call check_int(objects(1), unit1, 'RPQERY first handle')
    call check_int(objects(2), unit2, 'RPQERY second handle')
    call check_int(objects(3), -1_8, 'RPQERY third entry')
    call check_int(objects(4), -1_8, 'RPQERY fourth entry')
    call RPQERY(padded, 'Unit', root, 1_8, objects, n_objects, status)
    call check_int(status, 6_8, 'RPQERY status when the array is too small')
    call check_int(n_objects, 1_8, 'RPQERY n_objects when the array is too small')

    call RPDELE('S1', status)
    call check_int(status, 1_8, 'RPDELE of the trimmed name')
    call RPDELE(padded, status)
    call check_int(status, 0_8, 'RPDELE of the padded name')
    call RPFIND(padded, found, status)
    call check_int(found, 0_8, 'RPFIND after RPDELE')

    call RPCLOS()
    call check_file('instances_messages.txt', 'fortran_data/instances_messages.expected')
    call finish()
end program instances
