# gxdma writes nothing before every phase has succeeded: a run that fails in any phase leaves an
# existing output file byte for byte as it was, also when "o" allows overwriting it. Every case
# lays the earlier output x.loc, which the runner checks is unchanged afterwards.
# name | program | arguments | input files | exit status [| options]
# options and file checks
usage                 | gxdma | x.dat o ?           | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 0
empty_translation_opt | gxdma | x.dat o x=          | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 1
no_force              | gxdma | x.dat               | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 1
data_missing          | gxdma | o=x o missing.dat o=x | nothinglost/old.loc=x.loc                 | 1
# header check
header_missing_nloc   | gxdma | x.dat o s           | nothinglost/no_nloc.dat=x.dat nothinglost/old.loc=x.loc | 1
# translation
translation_missing   | gxdma | x.dat o s           | nothinglost/tr.dat=x.dat nothinglost/old.loc=x.loc | 1
translation_bad       | gxdma | x.dat o s           | nothinglost/tr.dat=x.dat nothinglost/noarrow.tr=codes.tr nothinglost/old.loc=x.loc | 1
# reading, both layouts
read_end_in_record    | gxdma | x.dat o s           | nothinglost/eof_record.dat=x.dat nothinglost/old.loc=x.loc | 1
read_double_name      | gxdma | x.dat o s           | nothinglost/double.dat=x.dat nothinglost/old.loc=x.loc | 1
read_transposed_end   | gxdma | x.dat o s           | nothinglost/tp_eof.dat=x.dat nothinglost/old.loc=x.loc | 1
# ordering
map_missing           | gxdma | x.dat o s m=none    | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 1
map_out_of_order      | gxdma | x.dat o s           | nothinglost/good.dat=x.dat nothinglost/decreasing.map=x.map nothinglost/old.loc=x.loc | 1
# removal
removal_out_of_range  | gxdma | x.dat o s r=2,9     | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 1
# an output file that is the data file itself is not touched by a failing run either
output_is_data        | gxdma | x.dat o=x.dat o s   | nothinglost/double.dat=x.dat | 1
# the dialogue asks for the output file last, after every phase
dialogue_input_ends   | gxdma |                     | nothinglost/good.dat=x.dat nothinglost/good.map=x.map nothinglost/old.loc=x.loc | 1 | input=x.dat\nx\n
dialogue_map_fails    | gxdma |                     | nothinglost/good.dat=x.dat nothinglost/decreasing.map=x.map nothinglost/old.loc=x.loc | 1 | input=x.dat\nx\n
dialogue_quit         | gxdma |                     | nothinglost/good.dat=x.dat nothinglost/old.loc=x.loc | 1 | input=x.dat\n\n\n\nq\n
