# gxdma: the header of the data file, its check and the summary on the screen.
# name              | program | arguments         | input files                               | exit
spacing_comments    | gxdma | cross.dat           | gxdma/header_spacing.dat=cross.dat           | 0
names_keyword       | gxdma | cross.dat           | gxdma/header_names.dat=cross.dat             | 1
name_of_20          | gxdma | cross.dat           | gxdma/header_name20.dat=cross.dat            | 0
name_of_21          | gxdma | cross.dat           | gxdma/header_name21.dat=cross.dat            | 1
popt_ri8            | gxdma | cross.dat           | gxdma/header_ri8.dat=cross.dat               | 0
popt_im3x           | gxdma | cross.dat           | gxdma/header_im3x.dat=cross.dat              | 0
popt_ri_alone       | gxdma | cross.dat           | gxdma/header_ri.dat=cross.dat                | 1
popt_ril5           | gxdma | cross.dat           | gxdma/header_ril5.dat=cross.dat              | 1
popt_f3             | gxdma | cross.dat           | gxdma/header_f3.dat=cross.dat                | 1
popt_cut_at_20      | gxdma | cross.dat           | gxdma/header_poptlong.dat=cross.dat          | 1
generation_1000     | gxdma | cross.dat           | gxdma/header_ri1000.dat=cross.dat            | 1
generation_1000_silent | gxdma | cross.dat s o    | gxdma/header_ri1000.dat=cross.dat gxdma/f2.dat=cross.loc | 1
generation_999      | gxdma | cross.dat           | gxdma/header_im999.dat=cross.dat             | 0
missing_name_nloc   | gxdma | cross.dat           | gxdma/header_missing.dat=cross.dat           | 1
skip_without_transpose | gxdma | cross.dat        | gxdma/header_skip.dat=cross.dat              | 1
skip_negative       | gxdma | cross.dat           | gxdma/header_skip_transposed.dat=cross.dat   | 1
zero_individuals    | gxdma | cross.dat           | gxdma/header_zero.dat=cross.dat              | 1
negative_individuals | gxdma | cross.dat          | gxdma/header_negative.dat=cross.dat          | 1
negative_loci       | gxdma | cross.dat           | gxdma/header_negloc.dat=cross.dat            | 1
trans_late          | gxdma | cross.dat           | gxdma/header_translate_split.dat=cross.dat   | 1
first_locus_nlocus1 | gxdma | cross.dat           | gxdma/header_nlocus.dat=cross.dat            | 1
no_body             | gxdma | cross.dat           | gxdma/header_nobody.dat=cross.dat            | 1
eof_before_equals   | gxdma | cross.dat           | gxdma/header_eof_nloc.dat=cross.dat          | 1
no_number           | gxdma | cross.dat           | gxdma/header_nonumber.dat=cross.dat          | 1
first_word_comment  | gxdma | cross.dat           | gxdma/header_firstword.dat=cross.dat         | 0
huge_nloc_short_body | gxdma | cross.dat s        | gxdma/header_huge.dat=cross.dat              | 1 | timeout=10
huge_nind_short_body | gxdma | cross.dat s        | gxdma/header_hugeind.dat=cross.dat           | 1 | timeout=10
