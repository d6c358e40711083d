! Fortran interfaces of libvarnex's eleven routines: with them the compiler
! checks every call's argument kinds, so that a REAL where an INTEGER belongs
! (or an INTEGER literal for a REAL) is a compile error, not a hang or a
! garbage result. The contracts are in varnex.h.
!
! Two modules, so that `use varnex` can sit beside another BLAS interface
! module in the same program:
!   varnex       the smoothing routines and the band pair
!   varnex_blas  daxpy, ddot, dscal and idamax, the reference BLAS routines
!                the library carries
! With CMake: find_package(varnex REQUIRED COMPONENTS fortran) after
! enabling Fortran, and link varnex::fortran (it compiles this file with the
! project's own compiler). By hand: gfortran -c varnex.f90 (writes varnex.mod
! and varnex_blas.mod) alongside the program, and link with -lvarnex.
module varnex
  use, intrinsic :: iso_c_binding, only: c_int, c_float, c_double
  implicit none
  private
  public :: amed3, med3r, split, hann, smooth, dgbfa, dgbsl

  interface
    ! The median of X1, X2, X3 (0x7FC00000 for any NaN).
    real(c_float) function amed3(x1, x2, x3) bind(c, name="amed3_")
      import :: c_float
      real(c_float), intent(in) :: x1, x2, x3
    end function amed3

    ! Running medians of three, repeated (at most MAXIT passes), then the end values.
    subroutine med3r(n, x, maxit, w) bind(c, name="med3r_")
      import :: c_int, c_float
      integer(c_int), intent(in) :: n, maxit
      real(c_float), intent(inout) :: x(*)
      real(c_float), intent(out) :: w(*)
    end subroutine med3r

    ! Splitting of two-point plateaus; Y(N), IFLAG(N-1), D(N-1) written.
    subroutine split(n, x, y, iflag, d) bind(c, name="split_")
      import :: c_int, c_float
      integer(c_int), intent(in) :: n
      real(c_float), intent(inout) :: x(*)
      real(c_float), intent(out) :: y(*), d(*)
      integer(c_int), intent(out) :: iflag(*)
    end subroutine split

    ! One pass of hanning on X(2..N-1); W(N) work.
    subroutine hann(n, x, w) bind(c, name="hann_")
      import :: c_int, c_float
      integer(c_int), intent(in) :: n
      real(c_float), intent(inout) :: x(*)
      real(c_float), intent(inout) :: w(*)
    end subroutine hann

    ! The compound smoother; W(N), IFLAG(N-1), D(N-1) work.
    subroutine smooth(n, x, niter, w, iflag, d) bind(c, name="smooth_")
      import :: c_int, c_float
      integer(c_int), intent(in) :: n, niter
      real(c_float), intent(inout) :: x(*)
      real(c_float), intent(inout) :: w(*), d(*)
      integer(c_int), intent(inout) :: iflag(*)
    end subroutine smooth

    ! Band LU factorization with partial pivoting (LINPACK's DGBFA).
    subroutine dgbfa(abd, lda, n, ml, mu, ipvt, info) bind(c, name="dgbfa_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: lda, n, ml, mu
      real(c_double), intent(inout) :: abd(lda, *)
      integer(c_int), intent(out) :: ipvt(*), info
    end subroutine dgbfa

    ! Band solve with the factors: JOB = 0 for A x = b, otherwise A' x = b.
    subroutine dgbsl(abd, lda, n, ml, mu, ipvt, b, job) bind(c, name="dgbsl_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: lda, n, ml, mu, job
      real(c_double), intent(in) :: abd(lda, *)
      integer(c_int), intent(in) :: ipvt(*)
      real(c_double), intent(inout) :: b(*)
    end subroutine dgbsl
  end interface
end module varnex

module varnex_blas
  use, intrinsic :: iso_c_binding, only: c_int, c_double
  implicit none
  private
  public :: daxpy, ddot, dscal, idamax

  interface
    subroutine daxpy(n, da, dx, incx, dy, incy) bind(c, name="daxpy_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: n, incx, incy
      real(c_double), intent(in) :: da, dx(*)
      real(c_double), intent(inout) :: dy(*)
    end subroutine daxpy

    real(c_double) function ddot(n, dx, incx, dy, incy) bind(c, name="ddot_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: n, incx, incy
      real(c_double), intent(in) :: dx(*), dy(*)
    end function ddot

    subroutine dscal(n, da, dx, incx) bind(c, name="dscal_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: n, incx
      real(c_double), intent(in) :: da
      real(c_double), intent(inout) :: dx(*)
    end subroutine dscal

    integer(c_int) function idamax(n, dx, incx) bind(c, name="idamax_")
      import :: c_int, c_double
      integer(c_int), intent(in) :: n, incx
      real(c_double), intent(in) :: dx(*)
    end function idamax
  end interface
end module varnex_blas
