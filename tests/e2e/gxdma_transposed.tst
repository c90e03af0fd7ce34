# gxdma: the transposed layout, one row per individual.
# name | program | arguments | input files | exit status | options
# the same data in the ordinary layout and in three transposed forms give one output file
rows            | gxdma | cross.dat | gxdma_trans/rows.dat=cross.dat        | 0
cols            | gxdma | cross.dat | gxdma_trans/cols.dat=cross.dat        | 0
cols_skip       | gxdma | cross.dat | gxdma_trans/cols_skip.dat=cross.dat   | 0
# titles and an annotation row over several lines, a comment word inside a row, two rows on a line
cols_spread     | gxdma | cross.dat | gxdma_trans/cols_spread.dat=cross.dat | 0
# CP: rows in any order, a second classification row, two-letter codes run together (abab--)
cp_words        | gxdma | cp_words.dat | gxdma_trans/cp_words.dat           | 0
# warnings: unknown classification type and genotype, data after the last row
warnings        | gxdma | warnings.dat | gxdma_trans/warnings.dat           | 0
multiple        | gxdma | s t_multiple.dat | gxdma_trans/t_multiple.dat     | 0
# translated codes: fixed width read as words of that width, or whole words
translated      | gxdma | translated.dat | gxdma_trans/translated.dat gxdma_trans/codes.tr | 0
translated_var  | gxdma | translated_var.dat | gxdma_trans/translated_var.dat gxdma_trans/var.tr | 0
# titles and skipped fields of 99 characters are accepted, 100 are not
title99         | gxdma | s t_title99.dat | gxdma_trans/t_title99.dat       | 0
# fatal faults
longtitle       | gxdma | s t_longtitle.dat | gxdma_trans/t_longtitle.dat | 1
longtitle_first | gxdma | s t_longtitle_first.dat | gxdma_trans/t_longtitle_first.dat | 1
field           | gxdma | s t_field.dat | gxdma_trans/t_field.dat | 1
longname        | gxdma | s t_longname.dat | gxdma_trans/t_longname.dat | 1
longname_first  | gxdma | s t_longname_first.dat | gxdma_trans/t_longname_first.dat | 1
double          | gxdma | s t_double.dat | gxdma_trans/t_double.dat | 1
eof_titles      | gxdma | s t_eof_titles.dat | gxdma_trans/t_eof_titles.dat | 1
eof_names       | gxdma | s t_eof_names.dat | gxdma_trans/t_eof_names.dat | 1
eof_rows        | gxdma | s t_eof_rows.dat | gxdma_trans/t_eof_rows.dat | 1
eof_clas        | gxdma | s t_eof_clas.dat | gxdma_trans/t_eof_clas.dat | 1
eof_seg         | gxdma | s t_eof_seg.dat | gxdma_trans/t_eof_seg.dat | 1
eof_phas        | gxdma | s t_eof_phas.dat | gxdma_trans/t_eof_phas.dat | 1
eof_individual  | gxdma | s t_eof_individual.dat | gxdma_trans/t_eof_individual.dat | 1
segnallow       | gxdma | s t_segnallow.dat | gxdma_trans/t_segnallow.dat | 1
phasnallow      | gxdma | s t_phasnallow.dat | gxdma_trans/t_phasnallow.dat | 1
clasnallow      | gxdma | s t_clasnallow.dat | gxdma_trans/t_clasnallow.dat | 1
segstart        | gxdma | s t_segstart.dat | gxdma_trans/t_segstart.dat | 1
phasstart       | gxdma | s t_phasstart.dat | gxdma_trans/t_phasstart.dat | 1
classtart       | gxdma | s t_classtart.dat | gxdma_trans/t_classtart.dat | 1
segend          | gxdma | s t_segend.dat | gxdma_trans/t_segend.dat | 1
phasend         | gxdma | s t_phasend.dat | gxdma_trans/t_phasend.dat | 1
clasend         | gxdma | s t_clasend.dat | gxdma_trans/t_clasend.dat | 1
# with one skip column, a row that begins with "(" is taken for a classification row
skip1_paren     | gxdma | s t_skip1_paren.dat | gxdma_trans/t_skip1_paren.dat | 1
