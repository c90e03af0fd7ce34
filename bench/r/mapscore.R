# Scores gentrax map against the truth of mapsim.R and R/qtl's answers.
# Rscript mapscore.R STEM GROUPS.map ORDERED.map ESTIMATED.map TRUEORDER_ESTIMATED.map SUB_ORDERED.map
# Prints one line of fields "key=value": groups (right when every chromosome is one group and no
# group mixes chromosomes), misplaced loci, the lowest rank correlation of a group's order with
# the truth, the map lengths (ours in our order and in the true order, est.map before the errors
# and on the data as they are) summed over chromosomes, the largest share a chromosome's length
# (true order) is off est.map before the errors, and the order of the shuffled stretch (ours and
# orderMarkers + ripple).
a <- commandArgs(trailingOnly = TRUE)
stem <- a[1]
read_map <- function(file) {
  l <- trimws(readLines(file)); l <- l[l != "" & !startsWith(l, ";")]
  g <- NA; out <- data.frame(marker = character(0), group = character(0), pos = numeric(0))
  rows <- list()
  for (s in l) {
    w <- strsplit(s, "[[:space:]]+")[[1]]
    if (tolower(w[1]) == "group") { g <- if (length(w) > 1) w[2] else ""; next }
    rows[[length(rows) + 1]] <- data.frame(marker = w[1], group = g, pos = as.numeric(w[2]))
  }
  do.call(rbind, rows)
}
truth <- read.table(paste0(stem, ".truth"), col.names = c("marker", "chr", "pos", "rank"))
truth$marker <- tolower(truth$marker)
rq <- readLines(paste0(stem, ".rqtl"))
val <- function(key) { w <- strsplit(rq[startsWith(rq, paste0(key, " "))], " ")[[1]]; as.numeric(w[-seq_along(strsplit(key, " ")[[1]])]) }
groups <- read_map(a[2]); groups$marker <- tolower(groups$marker)
tab <- table(truth$chr[match(groups$marker, truth$marker)], groups$group)
right <- nrow(groups) == nrow(truth) && all(rowSums(tab > 0) == 1) && all(colSums(tab > 0) == 1)
misplaced <- nrow(truth) - sum(apply(tab, 1, max))
ordered <- read_map(a[3]); ordered$marker <- tolower(ordered$marker)
rho <- sapply(split(ordered, ordered$group), function(g) {
  t <- truth[match(g$marker, truth$marker), ]
  if (length(unique(t$chr)) > 1 || nrow(g) < 3) return(NA)
  abs(cor(seq_len(nrow(g)), t$rank, method = "spearman"))
})
len <- function(file) { m <- read_map(file); sum(tapply(m$pos, m$group, max)) }
est <- read_map(a[5]); est$marker <- tolower(est$marker)
mine <- tapply(est$pos, truth$chr[match(est$marker, truth$marker)], max)
clean <- sapply(names(mine), function(ch) val(paste("clean", ch)))
errs <- sapply(names(mine), function(ch) val(paste("errors", ch)))
sub <- read_map(a[6])
subrho <- abs(cor(seq_len(nrow(sub)), as.integer(sub(".*M", "", sub$marker)), method = "spearman"))
cat(sprintf("groups=%s misplaced=%d min_rho=%.4f len_ours=%.1f len_true_order=%.1f len_estmap_clean=%.1f len_estmap_errors=%.1f worst_off=%.4f sub_rho=%.4f sub_rho_rqtl=%.4f estmap_s=%.2f order_rqtl_s=%.2f\n",
            if (right) "right" else "WRONG", misplaced, min(rho, na.rm = TRUE), len(a[4]), sum(mine), sum(clean), sum(errs),
            max(abs(mine / clean - 1)), subrho, val("order_rho"), val("estmap_seconds")[2], val("order_seconds")))
