C     A Fortran 77 host linked with -lvarnex: the routines are called by
C     their Fortran names, every argument by reference.
      PROGRAM FHOST
      REAL AMED3
      EXTERNAL AMED3
      INTEGER NFAIL, I, N, IFLAG(7)
      REAL X(8), W(8), D(7), WANT(8)
      REAL A, B, C
      NFAIL = 0
C
      A = 3.0
      B = 1.0
      C = 2.0
      IF (AMED3(A, B, C) .NE. 2.0) CALL FAIL(NFAIL, 'AMED3')
C
C     Running medians: 5 1 2 3 10 gives 2 2 2 3 5.
      DATA WANT /2.0, 2.0, 2.0, 3.0, 5.0, 0.0, 0.0, 0.0/
      X(1) = 5.0
      X(2) = 1.0
      X(3) = 2.0
      X(4) = 3.0
      X(5) = 10.0
      CALL MED3R(5, X, 10, W)
      DO 10 I = 1, 5
        IF (X(I) .NE. WANT(I)) CALL FAIL(NFAIL, 'MED3R')
   10 CONTINUE
      IF (W(5) .NE. 10.0) CALL FAIL(NFAIL, 'MED3R W')
C
C     Splitting: the peak 1 2 3 7 7 3 2 1 gives 1 2 3 5 5 3 2 1.
      CALL SET8(X, 1.0, 2.0, 3.0, 7.0, 7.0, 3.0, 2.0, 1.0)
      CALL SET8(WANT, 1.0, 2.0, 3.0, 5.0, 5.0, 3.0, 2.0, 1.0)
      N = 8
      CALL SPLIT(N, X, W, IFLAG, D)
      DO 20 I = 1, 8
        IF (X(I) .NE. WANT(I)) CALL FAIL(NFAIL, 'SPLIT')
   20 CONTINUE
      IF (IFLAG(4) .NE. 1 .OR. IFLAG(3) .NE. 0) CALL FAIL(NFAIL, 'IF')
      IF (D(3) .NE. 4.0 .OR. D(5) .NE. -4.0) CALL FAIL(NFAIL, 'D')
C
C     Hanning: 1 2 4 8 16 gives 1 2.25 4.5 9 16.
      CALL SET8(X, 1.0, 2.0, 4.0, 8.0, 16.0, 0.0, 0.0, 0.0)
      CALL SET8(WANT, 1.0, 2.25, 4.5, 9.0, 16.0, 0.0, 0.0, 0.0)
      CALL HANN(5, X, W)
      DO 30 I = 1, 5
        IF (X(I) .NE. WANT(I)) CALL FAIL(NFAIL, 'HANN')
   30 CONTINUE
C
C     Compound smoother, NITER = 1, on 0 1 3 8 8 4 1 0.
      CALL SET8(X, 0.0, 1.0, 3.0, 8.0, 8.0, 4.0, 1.0, 0.0)
      CALL SET8(WANT, 0.0, 1.65625, 3.609375, 5.25, 5.25, 4.046875,
     &          1.953125, 0.0)
      CALL SMOOTH(8, X, 1, W, IFLAG, D)
      DO 40 I = 1, 8
        IF (X(I) .NE. WANT(I)) CALL FAIL(NFAIL, 'SMOOTH')
   40 CONTINUE
      IF (W(5) .NE. 5.46875) CALL FAIL(NFAIL, 'SMOOTH W')
C
      CALL BAND(NFAIL)
C
      IF (NFAIL .NE. 0) THEN
        WRITE (*, *) NFAIL, ' FAILURE(S)'
        STOP 1
      END IF
      WRITE (*, '(A)') 'fortran_host: all checks passed'
      END
C
      SUBROUTINE SET8(X, A1, A2, A3, A4, A5, A6, A7, A8)
      REAL X(8), A1, A2, A3, A4, A5, A6, A7, A8
      X(1) = A1
      X(2) = A2
      X(3) = A3
      X(4) = A4
      X(5) = A5
      X(6) = A6
      X(7) = A7
      X(8) = A8
      END
C
      SUBROUTINE FAIL(NFAIL, WHAT)
      INTEGER NFAIL
      CHARACTER*(*) WHAT
      NFAIL = NFAIL + 1
      WRITE (*, '(2A)') 'FAIL: ', WHAT
      END
C
C     The 4 x 4 band example, ML = MU = 1, A*x = b and A'*x = b.
      SUBROUTINE BAND(NFAIL)
      INTEGER NFAIL, IPVT(4), INFO, I
      DOUBLE PRECISION ABD(4, 4), B(4), WANT(4)
      DATA ABD /99D0, 99D0, 1D0, 4D0, 99D0, 2D0, 1D0, 2D0,
     &          99D0, 1D0, 3D0, 1D0, 99D0, 1D0, 2D0, 99D0/
      CALL DGBFA(ABD, 4, 4, 1, 1, IPVT, INFO)
      IF (INFO .NE. 0 .OR. IPVT(1) .NE. 2 .OR. IPVT(2) .NE. 3)
     &  CALL FAIL(NFAIL, 'DGBFA')
      IF (ABD(1, 1) .NE. 99D0 .OR. ABD(4, 4) .NE. 99D0)
     &  CALL FAIL(NFAIL, 'DGBFA SLOTS')
      DO 10 I = 1, 4
        B(I) = DBLE(I)
   10 CONTINUE
      CALL DGBSL(ABD, 4, 4, 1, 1, IPVT, B, 0)
      WANT(1) = 5D0 / 13D0
      WANT(2) = 4D0 / 13D0
      WANT(3) = 2D0 / 13D0
      WANT(4) = 25D0 / 13D0
      DO 20 I = 1, 4
        IF (ABS(B(I) - WANT(I)) .GT. 1D-15) CALL FAIL(NFAIL, 'DGBSL')
        B(I) = DBLE(I)
   20 CONTINUE
      CALL DGBSL(ABD, 4, 4, 1, 1, IPVT, B, 1)
      WANT(1) = 23D0 / 39D0
      WANT(2) = 4D0 / 39D0
      WANT(3) = 14D0 / 39D0
      WANT(4) = 71D0 / 39D0
      DO 30 I = 1, 4
        IF (ABS(B(I) - WANT(I)) .GT. 1D-15) CALL FAIL(NFAIL, 'DGBSL T')
   30 CONTINUE
      END
