\name{vx_split}
\alias{vx_split}
\title{Splitting of Two-Point Plateaus}
\description{
  Finds two-point plateaus at peaks and valleys and re-estimates each of
  their two values from its own side by the end-value rule: the \code{"S"}
  of Tukey's \code{"3RS3R"}, in single precision.
}
\usage{vx_split(x, na.action = c("fail", "omit"))}
\arguments{
  \item{x}{a numeric (or logical) vector, time series, matrix or
    multivariate time series. Each column of a matrix is one series.}
  \item{na.action}{\code{"fail"} (the default) refuses missing values
    with an error; \code{"omit"} splits each series over its present values
    laid end to end and puts the missing ones back at their places.}
}
\details{
  A plateau at \code{i} is a step \code{x[i+1] - x[i]} (rounded to single
  precision) of less than \code{1e-6} in absolute value with non-zero steps
  of opposite signs on either side, so \code{x[i]} and \code{x[i+1]} form a
  local peak or valley; positions 1, 2, \code{n - 2} and \code{n - 1} are
  never marked, and series of fewer than 6 values come back unchanged. The
  left value is re-estimated as the median of itself, its left neighbour and
  the straight line through the two values to its left, the right value
  likewise from the right; all from the input series.
}
\value{
  The split series, of the shape of \code{x}, with the attribute
  \code{"marks"}: 1 where a plateau was found at positions \code{i} and
  \code{i + 1}, else 0; an integer vector of \code{length(x) - 1} values,
  or for a matrix a matrix of \code{nrow(x) - 1} rows, one column per
  series. With \code{na.action = "omit"} each step between present values
  is marked at the place of the value it starts from, and steps from a
  missing value are \code{NA}.
}
\references{
  Tukey, J. W. (1977). \emph{Exploratory Data Analysis}. Reading,
  Massachusetts: Addison-Wesley.
}
\seealso{
  \code{\link[stats]{smooth}} (\code{kind = "S"}), \code{\link[stats]{runmed}},
  \code{\link[stats]{lowess}}; \code{\link{vx_smooth}}.
}
\examples{
y <- vx_split(c(1, 2, 3, 7, 7, 3, 2, 1))
y
attr(y, "marks")
}
\keyword{smooth}
