# gxdma: the locus-row reader, its warnings and its fatal messages.
# name            | program | arguments | input files                          | exit
f2_separated_and_run_together | gxdma | cross.dat s | gxdma/read_f2.dat=cross.dat | 0
cp_pairs          | gxdma | cross.dat s | gxdma/read_cp.dat=cross.dat           | 0
brackets          | gxdma | cross.dat s | gxdma/read_brackets.dat=cross.dat     | 0
segregation_too_long | gxdma | cross.dat s | gxdma/read_segend.dat=cross.dat    | 1
phase_not_allowed | gxdma | cross.dat s | gxdma/read_bc1_phase.dat=cross.dat    | 1
multiple_annotations | gxdma | cross.dat s | gxdma/read_multiple.dat=cross.dat  | 0
clas_after_last_genotype | gxdma | cross.dat s | gxdma/read_clas_after.dat=cross.dat | 0
double_name       | gxdma | cross.dat s | gxdma/read_double.dat=cross.dat       | 1
name_too_long     | gxdma | cross.dat s | gxdma/read_longname.dat=cross.dat     | 1
eof_in_record     | gxdma | cross.dat s | gxdma/read_eof_record.dat=cross.dat   | 1
eof_before_name   | gxdma | cross.dat s | gxdma/read_eof_name.dat=cross.dat     | 1
trailing_words    | gxdma | cross.dat s | gxdma/read_trailing.dat=cross.dat     | 0
trailing_comment  | gxdma | cross.dat s | gxdma/read_trailing_comment.dat=cross.dat | 0
unknown_genotypes | gxdma | cross.dat s | gxdma/read_unknown.dat=cross.dat      | 0
