! SPDX-License-Identifier: Apache-2.0
! reposit_int: explicit interfaces of the Fortran-callable entry points.
!
! USE reposit_int and the classic calls (CALL RPINIT(path, status), ...) get their arguments
! checked at compile time. Strings are passed with their full length: trailing blanks are part
! of a name, so pass TRIM(name) unless the stored name carries them too. Integers, counts,
! statuses and object handles are INTEGER(8); real arrays are REAL(8).
module reposit_int
    implicit none
    private
    public :: RPINIT, RPREAD, RPDUMP, RPCLOS, RPNEW, RPFIND, RPDELE, RPALLO, RPQERY, &
              RPPUTD, RPGETD, RPGETS, RPSAVE, RPREST, RPLOCK, RPUNLK, RP_STATUS_NO_MEMORY

    ! Status 9 of every entry point with a status: the heap could not supply what the call
    ! needed, and no message is written (RP_STATUS_NO_MEMORY of reposit_int.h).
    integer(8), parameter :: RP_STATUS_NO_MEMORY = 9

    interface
        ! Starts the library and creates the message file; only the first call does anything.
        ! status: 0 ready; 1 the message file could not be created (messages are dropped).
        subroutine RPINIT(path, status)
            character(len=*), intent(in) :: path
            integer(8), intent(out) :: status
        end subroutine RPINIT

        ! Reads the definition file `file` from the directory that the environment variable
        ! `variable` names, once per process. status: 0 read (or read before); 1 not opened;
        ! 2 some line reported.
        subroutine RPREAD(variable, file, status)
            character(len=*), intent(in) :: variable, file
            integer(8), intent(out) :: status
        end subroutine RPREAD

        ! Writes the kinds whose flags are non-zero to a new dump file.
        ! status: 0 written; 1 the file could not be created.
        subroutine RPDUMP(path, with_templates, with_accesses, with_instances, status)
            character(len=*), intent(in) :: path
            integer(8), intent(in) :: with_templates, with_accesses, with_instances
            integer(8), intent(out) :: status
        end subroutine RPDUMP

        ! Closes the message file and releases the repository; every handle becomes invalid.
        subroutine RPCLOS()
        end subroutine RPCLOS

        ! Creates an instance holding only its root object; root is 0 on failure.
        ! status: 0 created; 1 no such template; 2 the instance exists.
        subroutine RPNEW(instance_name, template_name, root, status)
            character(len=*), intent(in) :: instance_name, template_name
            integer(8), intent(out) :: root, status
        end subroutine RPNEW

        ! root: the instance's root handle, or 0 when there is no such instance. status: 0.
        subroutine RPFIND(instance_name, root, status)
            character(len=*), intent(in) :: instance_name
            integer(8), intent(out) :: root, status
        end subroutine RPFIND

        ! Releases the instance; its handles become invalid. status: 0 deleted; 1 no such
        ! instance.
        subroutine RPDELE(instance_name, status)
            character(len=*), intent(in) :: instance_name
            integer(8), intent(out) :: status
        end subroutine RPDELE

        ! Adds an object of the kind object_name under parent. new_object keeps its value when
        ! the allocation fails. status: 0 added; 1 no such instance; 2 bad parent handle;
        ! 3 no such kind; 4 the kind is the root; 5 the parent cannot hold that kind.
        subroutine RPALLO(instance_name, object_name, parent, new_object, status)
            character(len=*), intent(in) :: instance_name, object_name
            integer(8), intent(inout) :: parent, new_object
            integer(8), intent(out) :: status
        end subroutine RPALLO

        ! The handles of the objects of one kind under parent, in sibling order; entries that
        ! receive no handle hold -1. status: 0 done; 1 to 5 as RPALLO; 6 more objects than
        ! capacity (the first capacity are stored).
        subroutine RPQERY(instance_name, object_name, parent, capacity, objects, n_objects, &
                          status)
            character(len=*), intent(in) :: instance_name, object_name
            integer(8), intent(inout) :: parent
            integer(8), intent(in) :: capacity
            integer(8), intent(inout) :: objects(*)
            integer(8), intent(out) :: n_objects, status
        end subroutine RPQERY

        ! Stores values through an access. status: 0 done; 1 no such instance; 2 no such
        ! access; 3 instance and access of different templates.
        subroutine RPPUTD(instance_name, access_name, n_ints, ints, n_int_counts, int_counts, &
                          n_reals, reals, n_real_counts, real_counts, n_chars, chars, &
                          n_char_counts, char_counts, status)
            character(len=*), intent(in) :: instance_name, access_name, chars
            integer(8), intent(in) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, &
                                      n_char_counts
            integer(8), intent(in) :: ints(*), int_counts(*), real_counts(*), char_counts(*)
            real(8), intent(in) :: reals(*)
            integer(8), intent(out) :: status
        end subroutine RPPUTD

        ! Retrieves values through an access, statuses as RPPUTD. Only the first n_chars
        ! characters of chars are written; the rest keep their contents.
        subroutine RPGETD(instance_name, access_name, n_ints, ints, n_int_counts, int_counts, &
                          n_reals, reals, n_real_counts, real_counts, n_chars, chars, &
                          n_char_counts, char_counts, status)
            character(len=*), intent(in) :: instance_name, access_name
            character(len=*), intent(inout) :: chars
            integer(8), intent(in) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, &
                                      n_char_counts
            integer(8), intent(inout) :: ints(*), int_counts(*), real_counts(*), char_counts(*)
            real(8), intent(inout) :: reals(*)
            integer(8), intent(out) :: status
        end subroutine RPGETD

        ! How long the six arrays must be; all 0 on failure. Statuses as RPPUTD.
        subroutine RPGETS(instance_name, access_name, n_ints, n_int_counts, n_reals, &
                          n_real_counts, n_chars, n_char_counts, status)
            character(len=*), intent(in) :: instance_name, access_name
            integer(8), intent(out) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, &
                                       n_char_counts, status
        end subroutine RPGETS

        ! Writes the instance, or every instance when instance_name is '', to the file, which
        ! is replaced only once the new one is whole. status: 0 written; 1 the file could not
        ! be written in full (an earlier file is kept); 2 no such instance.
        subroutine RPSAVE(file, instance_name, status)
            character(len=*), intent(in) :: file, instance_name
            integer(8), intent(out) :: status
        end subroutine RPSAVE

        ! Makes the instances of a file that RPSAVE wrote again, all or none; the path is
        ! formed as RPREAD forms it. status: 0 restored; 1 not read; 2 not a saved file, cut
        ! short or malformed; 3 a template not read, or a tree that does not fit it; 4 an
        ! instance of that name exists.
        subroutine RPREST(variable, file, status)
            character(len=*), intent(in) :: variable, file
            integer(8), intent(out) :: status
        end subroutine RPREST

        ! Takes the process lock that every entry point holds while it runs, so that a
        ! sequence of calls from this thread is not interleaved with other threads' calls;
        ! the calls made meanwhile take it again without waiting. Nests; each RPLOCK needs
        ! its RPUNLK on the same thread.
        subroutine RPLOCK()
        end subroutine RPLOCK

        ! Lets go of one RPLOCK of this thread; does nothing on a thread that holds none.
        subroutine RPUNLK()
        end subroutine RPUNLK
    end interface
end module reposit_int
