# gxdma: genotypes in the user's own codes through a translation file.
# name | program | arguments | input files | exit status | options
# the four-line table: codes of two characters, matched without regard to case
four_lines          | gxdma | f2.dat              | gxdma_trans/f2.dat gxdma_trans/codes.tr              | 0
# the same table with a case-sensitive line after the instructions: ab and Ab match nothing
case_sensitive      | gxdma | f2.dat              | gxdma_trans/f2.dat gxdma_trans/codes_cs.tr=codes.tr  | 0
# three characters a code, taken as they stand (blank included); "." in the data is not replaced
width_three         | gxdma | w3.dat              | gxdma_trans/w3.dat gxdma_trans/w3.tr                 | 0
# codes of different widths: words, ended by white space or ";", cut at 10 characters
variable            | gxdma | var.dat             | gxdma_trans/var.dat gxdma_trans/var.tr               | 0
# CP to fields: "u." becomes "--", "abc" is cut to "ab", "BA" and "-b" as the tables write them
cp_to_fields        | gxdma | cp.dat              | gxdma_trans/cp.dat gxdma_trans/cp.tr                 | 0
# the name of the translation file: header, "x=" and neither
not_specified       | gxdma | s bare.dat          | gxdma_trans/bare.dat                                 | 1
x_bare              | gxdma | s x=codes.tr bare.dat | gxdma_trans/bare.dat gxdma_trans/codes.tr          | 0
x_override          | gxdma | s other.dat x=codes.tr | gxdma_trans/other.dat gxdma_trans/codes.tr        | 0
x_ignored           | gxdma | s x=codes.tr plain.dat | gxdma_trans/plain.dat gxdma_trans/codes.tr        | 0
# the look-up in GXDIR: its value and the name joined as they stand, the whole name
gxdir_unset         | gxdma | gx.dat              | gxdma_trans/gx.dat gxdma_trans/codes.tr=tables/codes.tr | 1
gxdir_unset_silent  | gxdma | s gx.dat            | gxdma_trans/gx.dat gxdma_trans/codes.tr=tables/codes.tr | 1
gxdir_slash         | gxdma | gx.dat              | gxdma_trans/gx.dat gxdma_trans/codes.tr=tables/codes.tr | 0 | env=GXDIR=tables/
gxdir_full_path     | gxdma | s gx.dat            | gxdma_trans/gx.dat gxdma_trans/codes.tr=tables/codes.tr | 0 | env=GXDIR={{RUN}}/tables/
gxdir_no_slash      | gxdma | s gx.dat            | gxdma_trans/gx.dat gxdma_trans/codes.tr=tables/codes.tr | 1 | env=GXDIR=tables
gxdir_local_first   | gxdma | s gx.dat            | gxdma_trans/gx.dat gxdma_trans/codes.tr gxdma_trans/codes_cs.tr=tables/codes.tr | 0 | env=GXDIR=tables/
gxdir_long          | gxdma | s long.dat          | gxdma_trans/long.dat gxdma_trans/codes.tr=tables/codes-of-the-spring-cross-kept-in-the-shared-tables-fol.trXY gxdma_trans/noto.tr=tables/codes-of-the-spring-cross-kept-in-the-shared-tables-fol.tr | 0 | env=GXDIR=tables/
# faults of the file: the structure of every line before any to field
msg_arrow_first     | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/order.tr=bad.tr      | 1
msg_no_to           | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/noto.tr=bad.tr       | 1
msg_no_from         | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/nofrom.tr=bad.tr     | 1
msg_from_long       | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/fromlong.tr=bad.tr   | 1
msg_unknown_to      | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/unknown.tr=bad.tr    | 1
msg_cp_unknown_to   | gxdma | s cpone.dat         | gxdma_trans/cpone.dat gxdma_trans/cpunknown.tr=bad.tr | 1
msg_no_instructions | gxdma | s one.dat           | gxdma_trans/one.dat gxdma_trans/empty.tr=bad.tr      | 1
# two-letter codes taken a pair at a time: a blank apart, side by side, among comments, tabs and
# line breaks; a pair that is no code and one broken by a line end are reported as genotypes
pairs               | gxdma | pairs.dat           | gxdma_trans/pairs.dat gxdma_trans/codes.tr           | 0
pairs_one_thread    | gxdma | s pairs.dat         | gxdma_trans/pairs.dat gxdma_trans/codes.tr           | 0 | env=GENTRAX_THREADS=1
# the same in the transposed layout, where a genotype is a word: "A?" is no code
pairs_transposed    | gxdma | s pairs_t.dat       | gxdma_trans/pairs_t.dat gxdma_trans/codes.tr         | 0
# CP's own two-letter codes, side by side and a blank apart, after annotations; "zz" is no code
cp_pairs            | gxdma | s cp_pairs.dat      | gxdma_trans/cp_pairs.dat                             | 0
