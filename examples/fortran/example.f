C     varnex from Fortran 77, without the interface module: the caller
C     declares every type itself (REAL for the series, DOUBLE PRECISION for
C     the band matrix, INTEGER for N, NITER, LDA, ...).
C       gfortran examples/fortran/example.f -o example_f77 -L$PREFIX/lib
C         -lvarnex -Wl,-rpath,$PREFIX/lib
      PROGRAM EXMPL
      IMPLICIT NONE
      INTEGER N, NITER, IFLAG(7), IPVT(4), INFO, I
      REAL X(8), W(8), D(7), WANT(8)
      DOUBLE PRECISION ABD(4, 4), B(4)
      DATA X /4.0, 1.0, 3.0, 8.0, 2.0, 2.0, 9.0, 5.0/
      DATA WANT /3.0, 3.0380859375, 3.14599609375, 3.3876953125,
     &           3.77490234375, 4.23193359375, 4.65087890625, 5.0/
      N = 8
      NITER = 2
      CALL SMOOTH(N, X, NITER, W, IFLAG, D)
      WRITE (*, '(A, 8F14.10)') 'SMOOTH: ', X
      DO 10 I = 1, N
         IF (X(I) .NE. WANT(I)) STOP 1
   10 CONTINUE
C     A = ROWS (1 2 0 0) (4 1 1 0) (0 2 3 1) (0 0 1 2), ML = MU = 1,
C     A(I, J) AT ABD(I - J + 3, J); ROW 1 IS LEFT FOR THE FILL-IN.
      DO 20 I = 1, 4
         ABD(1, I) = 0D0
         ABD(2, I) = 0D0
         ABD(4, I) = 0D0
   20 CONTINUE
      ABD(2, 2) = 2D0
      ABD(2, 3) = 1D0
      ABD(2, 4) = 1D0
      ABD(3, 1) = 1D0
      ABD(3, 2) = 1D0
      ABD(3, 3) = 3D0
      ABD(3, 4) = 2D0
      ABD(4, 1) = 4D0
      ABD(4, 2) = 2D0
      ABD(4, 3) = 1D0
      CALL DGBFA(ABD, 4, 4, 1, 1, IPVT, INFO)
      IF (INFO .NE. 0) STOP 2
      B(1) = 1D0
      B(2) = 2D0
      B(3) = 3D0
      B(4) = 4D0
      CALL DGBSL(ABD, 4, 4, 1, 1, IPVT, B, 0)
      WRITE (*, '(A, 4F12.8)') 'A X = B: 13 X = ', (13 * B(I), I = 1, 4)
      IF (ABS(13 * B(4) - 25D0) .GT. 1D-13) STOP 3
      WRITE (*, '(A)') 'Fortran 77 example: all checks passed'
      END
