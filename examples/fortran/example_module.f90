! varnex from Fortran with the interface module: every call is checked.
! Built by examples/fortran/CMakeLists.txt (varnex::fortran), or by hand:
!   gfortran -c $PREFIX/include/varnex.f90
!   gfortran examples/fortran/example_module.f90 -o example_f90 -L$PREFIX/lib -lvarnex -Wl,-rpath,$PREFIX/lib
program example_module
  use varnex
  implicit none
  real :: x(8) = [4.0, 1.0, 3.0, 8.0, 2.0, 2.0, 9.0, 5.0], w(8), d(7)
  integer :: iflag(7), ipvt(4), info
  double precision :: abd(4, 4), b(4)
  real, parameter :: want(8) = [3.0, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375, &
                                4.23193359375, 4.65087890625, 5.0]

  call smooth(8, x, 2, w, iflag, d)
  print '(a, 8f14.10)', 'smooth: ', x
  if (any(x /= want)) stop 1
  if (amed3(3.0, 1.0, 2.0) /= 2.0) stop 2

  ! A = rows (1 2 0 0) (4 1 1 0) (0 2 3 1) (0 0 1 2) in band storage, ML = MU = 1:
  ! a(i, j) at ABD(i - j + 3, j); row 1 is left for the fill-in.
  abd = 0
  abd(2, 2:4) = [2d0, 1d0, 1d0]
  abd(3, :) = [1d0, 1d0, 3d0, 2d0]
  abd(4, 1:3) = [4d0, 2d0, 1d0]
  call dgbfa(abd, 4, 4, 1, 1, ipvt, info)
  if (info /= 0) stop 3
  b = [1d0, 2d0, 3d0, 4d0]
  call dgbsl(abd, 4, 4, 1, 1, ipvt, b, 0)
  print '(a, 4f12.8)', 'A x = b: 13 x = ', 13 * b
  if (any(abs(13 * b - [5d0, 4d0, 2d0, 25d0]) > 1d-13)) stop 4
  print '(a)', 'Fortran example (module): all checks passed'
end program example_module
