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
              RPPUTD, RPGETD, RPGETS

    interface
        subroutine RPINIT(path, status)
            character(len=*), intent(in) :: path
            integer(8), intent(out) :: status
        end subroutine RPINIT

        subroutine RPREAD(variable, file, status)
            character(len=*), intent(in) :: variable, file
            integer(8), intent(out) :: status
        end subroutine RPREAD

        subroutine RPDUMP(path, with_templates, with_accesses, with_instances, status)
            character(len=*), intent(in) :: path
            integer(8), intent(in) :: with_templates, with_accesses, with_instances
            integer(8), intent(out) :: status
        end subroutine RPDUMP

        subroutine RPCLOS()
        end subroutine RPCLOS

        subroutine RPNEW(instance_name, template_name, root, status)
            character(len=*), intent(in) :: instance_name, template_name
            integer(8), intent(out) :: root, status
        end subroutine RPNEW

        subroutine RPFIND(instance_name, root, status)
            character(len=*), intent(in) :: instance_name
            integer(8), intent(out) :: root, status
        end subroutine RPFIND

        subroutine RPDELE(instance_name, status)
            character(len=*), intent(in) :: instance_name
            integer(8), intent(out) :: status
        end subroutine RPDELE

        ! new_object keeps its value when the allocation fails.
        subroutine RPALLO(instance_name, object_name, parent, new_object, status)
            character(len=*), intent(in) :: instance_name, object_name
            integer(8), intent(inout) :: parent, new_object
            integer(8), intent(out) :: status
        end subroutine RPALLO

        ! Entries of objects that receive no handle hold -1.
        subroutine RPQERY(instance_name, object_name, parent, capacity, objects, n_objects, &
                          status)
            character(len=*), intent(in) :: instance_name, object_name
            integer(8), intent(inout) :: parent
            integer(8), intent(in) :: capacity
            integer(8), intent(inout) :: objects(*)
            integer(8), intent(out) :: n_objects, status
        end subroutine RPQERY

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

        ! Only the first n_chars characters of chars are written; the rest keep their contents.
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

        subroutine RPGETS(instance_name, access_name, n_ints, n_int_counts, n_reals, &
                          n_real_counts, n_chars, n_char_counts, status)
            character(len=*), intent(in) :: instance_name, access_name
            integer(8), intent(out) :: n_ints, n_int_counts, n_reals, n_real_counts, n_chars, &
                                       n_char_counts, status
        end subroutine RPGETS
    end interface
end module reposit_int
