! SPDX-License-Identifier: Apache-2.0
! Checks for the Fortran test programs: each failed check is reported, and finish stops the
! program with a failing exit code if any check failed.
module rp_checks
    implicit none
    private
    public :: check, check_int, check_text, check_file, finish

    integer :: failures = 0

contains

    subroutine check(condition, what)
        logical, intent(in) :: condition
        character(len=*), intent(in) :: what
        if (.not. condition) call fail(what)
    end subroutine check

    ! Compares all 64 bits: a value stored in only one half does not pass.
    subroutine check_int(actual, expected, what)
        integer(8), intent(in) :: actual, expected
        character(len=*), intent(in) :: what
        character(len=80) :: values
        if (actual /= expected) then
            write (values, '(a, i0, a, i0)') ': got ', actual, ', expected ', expected
            call fail(what // trim(values))
        end if
    end subroutine check_int

    ! Compares every byte, blanks and zero bytes included.
    subroutine check_text(actual, expected, what)
        character(len=*), intent(in) :: actual, expected
        character(len=*), intent(in) :: what
        if (len(actual) /= len(expected) .or. actual /= expected) &
            call fail(what // ': got "' // printable(actual) // '", expected "' // &
                      printable(expected) // '"')
    end subroutine check_text

    ! A file written by the library against its expected text, both with CR LF taken as LF.
    subroutine check_file(actual_path, expected_path)
        character(len=*), intent(in) :: actual_path, expected_path
        character(len=:), allocatable :: actual, expected
        integer :: at, line
        actual = read_text(actual_path)
        expected = read_text(expected_path)
        if (actual == expected .and. len(actual) == len(expected)) return
        at = 1
        do while (at <= min(len(actual), len(expected)))
            if (actual(at:at) /= expected(at:at)) exit
            at = at + 1
        end do
        line = count_lines(expected(1:at - 1)) + 1
        call fail(actual_path // ' differs from ' // expected_path // ' in line ' // &
                  number(line))
        write (*, '(a)') '--- ' // actual_path // ':', actual
    end subroutine check_file

    subroutine finish()
        if (failures > 0) then
            write (*, '(i0, a)') failures, ' check(s) failed'
            error stop 1
        end if
        write (*, '(a)') 'all checks passed'
    end subroutine finish

    subroutine fail(what)
        character(len=*), intent(in) :: what
        failures = failures + 1
        write (*, '(a)') 'FAILED: ' // what
    end subroutine fail

    ! The whole file as bytes, a CR before an LF dropped; "<missing>" if it cannot be read.
    function read_text(path) result(text)
        character(len=*), intent(in) :: path
        character(len=:), allocatable :: text, raw
        integer :: unit, bytes, status, i, n
        open (newunit=unit, file=path, access='stream', form='unformatted', status='old', &
              action='read', iostat=status)
        if (status /= 0) then
            text = '<missing>'
            return
        end if
        inquire (unit=unit, size=bytes)
        allocate (character(len=bytes) :: raw)
        if (bytes > 0) read (unit) raw
        close (unit)
        allocate (character(len=bytes) :: text)
        n = 0
        do i = 1, bytes
            if (raw(i:i) == achar(13) .and. i < bytes) then
                if (raw(i + 1:i + 1) == achar(10)) cycle
            end if
            n = n + 1
            text(n:n) = raw(i:i)
        end do
        text = text(1:n)
    end function read_text

    integer function count_lines(text)
        character(len=*), intent(in) :: text
        integer :: i
        count_lines = 0
        do i = 1, len(text)
            if (text(i:i) == achar(10)) count_lines = count_lines + 1
        end do
    end function count_lines

    ! Zero bytes shown as \0, so that a message shows where they are.
    function printable(text) result(shown)
        character(len=*), intent(in) :: text
        character(len=:), allocatable :: shown
        integer :: i
        shown = ''
        do i = 1, len(text)
            if (text(i:i) == achar(0)) then
                shown = shown // '\0'
            else
                shown = shown // text(i:i)
            end if
        end do
    end function printable

    function number(value) result(text)
        integer, intent(in) :: value
        character(len=:), allocatable :: text
        character(len=12) :: buffer
        write (buffer, '(i0)') value
        text = trim(buffer)
    end function number

end module rp_checks
