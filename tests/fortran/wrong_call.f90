! Must not compile: NITER given as a REAL. Without the interface module this
! compiles and hangs (the library reads the REAL's bits as a count).
program wrong_call
  use varnex
  implicit none
  real :: x(8), w(8), d(7)
  integer :: iflag(7)
  x = 1
  call smooth(8, x, 2.0, w, iflag, d)
end program wrong_call
