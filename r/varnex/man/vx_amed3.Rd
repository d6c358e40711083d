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
  \item{a, b, c}{numeric vectors without \code{NA} or \code{NaN}.}
}
\value{A numeric vector of single-precision values; empty if any argument is.}
\examples{
vx_amed3(1, 3, 2)
vx_amed3(1:6, 3, c(2, 5))
}
