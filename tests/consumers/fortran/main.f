C     A Fortran consumer linked with gfortran ... -lvarnex.
      PROGRAM CONSUM
      REAL X(5), W(5)
      DATA X /0.0, 0.0, 4.0, 0.0, 0.0/
      CALL HANN(5, X, W)
      IF (X(2) .NE. 1.0 .OR. X(3) .NE. 2.0 .OR. X(4) .NE. 1.0) THEN
        WRITE (*, '(A)') 'fortran consumer: WRONG RESULT'
        STOP 1
      END IF
      WRITE (*, '(A)') 'fortran consumer: ok'
      END
