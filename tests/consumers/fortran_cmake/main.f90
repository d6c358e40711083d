! `use varnex` beside another BLAS interface module that declares ddot: the
! two meet in one scope without a clash. varnex_blas serves a routine of its own.
module other_blas
  use, intrinsic :: iso_c_binding, only: c_int, c_double
  implicit none
  interface
    real(c_double) function ddot(n, dx, incx, dy, incy) bind(c, name="ddot_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: n, incx, incy
      real(c_double), intent(in) :: dx(*), dy(*)
    end function ddot
  end interface
end module other_blas

module largest
  implicit none
contains
  integer function largest_at(x)
    use varnex_blas, only: idamax
    double precision, intent(in) :: x(:)
    largest_at = idamax(size(x), x, 1)
  end function largest_at
end module largest

program consumer
  use varnex
  use other_blas
  use largest
  implicit none
  real :: x(5) = [0.0, 0.0, 4.0, 0.0, 0.0], w(5)
  double precision :: v(3) = [1d0, -7d0, 2d0]
  call hann(5, x, w)
  if (any(x /= [0.0, 1.0, 2.0, 1.0, 0.0])) stop 1
  if (ddot(3, v, 1, v, 1) /= 54d0) stop 2
  if (largest_at(v) /= 2) stop 3
  print '(a)', 'Fortran CMake consumer: ok'
end program consumer
