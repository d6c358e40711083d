\name{vx_amed3}
\alias{vx_amed3}
\title{Median of Three}
\description{
  The median of \code{a[i]}, \code{b[i]} and \code{c[i]} for each \code{i},
  the three vectors recycled to the longest length, each value rounded to
  single precision first.
}
\usage{vx_amed3(a, b, c)}
\arguments{
  \item{a, b, c}{numeric (or logical) vectors, without \code{NA} or
    \code{NaN}.}
}
\details{
  This is the library's \code{amed3_}, the primitive of every running
  median. Of equal values the ordering rule decides which is returned, so
  the sign of a zero follows it (\code{vx_amed3(0, -0, -0)} is \code{-0}).
  Missing values are refused with an error rather than passed on: the
  library defines a result for a \code{NaN} (a \code{NaN} of its own), but
  it would not tell \code{NA} from \code{NaN}. Finite values whose nearest
  float is infinite are refused too.
}
\value{A numeric vector of single-precision values; empty if any argument is.}
\seealso{
  \code{\link{vx_med3r}}, \code{\link[stats]{runmed}}, \code{\link[stats]{smooth}},
  \code{\link[stats]{lowess}}
}
\examples{
vx_amed3(1, 3, 2)
vx_amed3(1:6, 3, c(2, 5))
}
\keyword{arith}
