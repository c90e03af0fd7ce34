# gxdma on bad input: empty and binary files, NUL bytes, a line of a megabyte, carriage returns,
# Ctrl-Z (an ordinary character to gxdma), names at and past their limits, folders and paths
# where files are expected, and a full device. Each ends with its message and exit status.
# name | program | arguments | input files | exit status [| options]
empty_data            | gxdma | s x.dat              | @empty=x.dat                          | 1
garbage_data          | gxdma | s x.dat              | badinput/garbage.bin=x.dat            | 1
garbage_body          | gxdma | s x.dat              | badinput/garbage_body.dat=x.dat       | 1
garbage_map           | gxdma | s x.dat              | badinput/lf.dat=x.dat badinput/garbage.bin=x.map | 1
garbage_translation   | gxdma | s x.dat              | badinput/tr_named.dat=x.dat badinput/garbage.bin=codes.tr | 1
# a NUL byte ends the text it stands in, as everywhere in the program
nul_in_name           | gxdma | s x.dat              | badinput/nul_name.dat=x.dat           | 0
nul_in_first_name     | gxdma | s x.dat              | badinput/nul_first_name.dat=x.dat     | 0
nul_names_equal       | gxdma | s x.dat              | badinput/nul_double.dat=x.dat         | 1
nul_in_genotype       | gxdma | s x.dat              | badinput/nul_genotype.dat=x.dat       | 0
nul_in_population     | gxdma | s x.dat              | badinput/nul_popname.dat=x.dat        | 0
# a top comment line of 1 MiB: the first 999 characters are copied; the log section after the
# last locus is more data
line_of_a_megabyte    | gxdma | s long.dat           | badinput/long_line.txt=long.dat       | 0
# line ends: CR LF reads as LF; lone CRs are white space, but a comment runs to a line feed
only_carriage_returns | gxdma | s x.dat              | badinput/only_cr.dat=x.dat            | 1
crlf                  | gxdma | s x.dat              | badinput/crlf.dat=x.dat               | 0
lone_cr               | gxdma | s x.dat              | badinput/cr_only.dat=x.dat            | 0
lone_cr_comment       | gxdma | s x.dat              | badinput/cr_comment.dat=x.dat         | 1
# Ctrl-Z is no end of file to gxdma
ctrlz_after_last      | gxdma | s x.dat              | badinput/ctrlz_end.dat=x.dat          | 0
ctrlz_in_genotypes    | gxdma | s x.dat              | badinput/ctrlz_genotype.dat=x.dat     | 0
ctrlz_in_header       | gxdma | s x.dat              | badinput/ctrlz_header.dat=x.dat       | 1
ctrlz_in_map          | gxdma | s x.dat              | badinput/lf.dat=x.dat badinput/ctrlz.map=x.map | 1
# names at and past their limits
locus_name_20         | gxdma | s x.dat              | badinput/name20.dat=x.dat             | 1
transposed_name_21    | gxdma | s x.dat              | badinput/tp_name21.dat=x.dat          | 1
map_names             | gxdma | s x.dat              | badinput/lim.dat=x.dat badinput/names.map=x.map | 0
map_locus_name_21     | gxdma | s x.dat              | badinput/lim.dat=x.dat badinput/name21.map=x.map | 1
data_name_65          | gxdma | s ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd.dat | badinput/lf.dat=ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd.dat | 0
# names of any length are taken whole: a file under the name cut to 61 or 65 characters is not read
map_name_62           | gxdma | s x.dat m=mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm | badinput/lf.dat=x.dat badinput/names.map=mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm.map badinput/name21.map=mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm.map | 0
translation_name_66   | gxdma | s x.dat x=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.tr | badinput/tr_named.dat=x.dat badinput/codes.tr=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.tr nothinglost/noarrow.tr=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.t | 0
header_translation_66 | gxdma | s x.dat              | badinput/tr_long.dat=x.dat badinput/codes.tr | 1
# the removal text is taken whole: the number 99 at its end is out of range, the 10 is no 1
removal_text_100      | gxdma | s x.dat r=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2,99 | badinput/ten.dat=x.dat | 1
removal_text_long     | gxdma | s x.dat r=9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,10 | badinput/ten.dat=x.dat | 0
# a folder where a file is expected
data_is_folder        | gxdma | s x.dat              | x.dat/                                | 1
map_is_folder         | gxdma | s x.dat m=maps       | badinput/lf.dat=x.dat maps.map/       | 1
derived_map_is_folder | gxdma | s x.dat              | badinput/lf.dat=x.dat x.map/          | 0
translation_is_folder | gxdma | s x.dat              | badinput/tr_named.dat=x.dat codes.tr/ | 1
output_is_folder      | gxdma | s x.dat              | badinput/lf.dat=x.dat x.loc/          | 1
dialogue_data_folder  | gxdma |                      | badinput/lf.dat=x.dat sub/            | 0 | input=sub\nx.dat\n\n\n\n
# a path through a file
data_through_file     | gxdma | s x.dat/y            | badinput/lf.dat=x.dat                 | 1
output_through_file   | gxdma | s x.dat o=x.dat/y    | badinput/lf.dat=x.dat                 | 1
map_through_file      | gxdma | s x.dat m=x.dat/y    | badinput/lf.dat=x.dat                 | 1
translation_through_file | gxdma | s x.dat x=x.dat/t | badinput/tr_named.dat=x.dat          | 1
# the output on a full device
output_full_device    | gxdma | s x.dat o=full.loc o | badinput/lf.dat=x.dat full.loc->/dev/full | 1
dialogue_full_device  | gxdma |                      | badinput/lf.dat=x.dat full.loc->/dev/full | 1 | input=x.dat\n\n\nfull\ny\n
# an output that cannot be written is found out before the data are read, also with "o"
output_is_folder_at_once | gxdma | x.dat o           | badinput/lf.dat=x.dat x.loc/          | 1
# the dialogue asks again for an output that is a folder, keeping the answers given
dialogue_output_folder | gxdma |                     | badinput/lf.dat=x.dat out.loc/        | 0 | input=x.dat\n\n\nout\n\n
dialogue_output_folder_input_ends | gxdma |          | badinput/lf.dat=x.dat x.loc/          | 1 | input=x.dat\n\n\n
# a removal number past 32 bits is shown as typed
removal_past_32_bits  | gxdma | s x.dat r=2,99999999999 | badinput/lf.dat=x.dat              | 1
dialogue_removal_past_32_bits | gxdma |              | badinput/lf.dat=x.dat                 | 0 | input=x.dat\n\n4294967301\n2\n\n
