# gxdma started without arguments asks its questions on standard input.
# name | program | arguments | input files | exit status | options
# main path: data, map, alphabetize the unmapped loci, removal, output with its default
main                  | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/cross.map | 0 | input=cross.dat\ncross\nYes\n2, 5-7\n\n
# the data file name gets no extension
data_no_extension     | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross\n\ncross.dat\n\n\n\n
# the order of the loci
no_sorting_upper      | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/cross.map | 0 | input=cross.dat\nNO SORTING\n\n\n
alphabetize_upper     | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross.dat\nA\n\n\n
map_missing           | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/cross.map | 0 | input=cross.dat\nmap1\ncross.map\nN\n\n\n
unmapped_asks_again   | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/cross.map | 0 | input=cross.dat\ncross\n\nx\nA\n\n\n
no_unmapped           | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/full.map | 0 | input=cross.dat\nfull\n\n\n
# the individuals to remove
removal_none_upper    | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross.dat\n\nNONE\n\n
removal_asks_again    | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross.dat\n\nx\n0\n3,12\n\n
removal_long_answer   | gxdma | | gxdma_dialogue/cross.dat | 0 | stdin=gxdma_dialogue/long_removal.in
# the output file
output_named          | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross.dat\n\n\nnew\n
overwrite_no_then_yes | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/old.loc=cross.loc | 0 | input=cross.dat\n\n\n\nn\n\nY\n
overwrite_other_name  | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/old.loc=cross.loc | 0 | input=cross.dat\n\n\n\nx\nno\nnew.txt\n
overwrite_quit        | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/old.loc=cross.loc | 1 | input=cross.dat\n\n\n\nq\n
# the translation file
trans_from_header     | gxdma | | gxdma_dialogue/trans.dat gxdma_dialogue/codes.trn | 0 | input=trans.dat\n\n\n\n
trans_not_named       | gxdma | | gxdma_dialogue/transbare.dat gxdma_dialogue/codes.trn | 0 | input=transbare.dat\n\nnothere\ncodes.trn\n\n\n\n
trans_header_missing  | gxdma | | gxdma_dialogue/trans.dat gxdma_dialogue/codes.trn=mine.trn | 0 | input=trans.dat\nmine.trn\n\n\n\n
trans_in_gxdir        | gxdma | | gxdma_dialogue/trans.dat gxdma_dialogue/codes.trn=tables/codes.trn | 0 | input=trans.dat\n\n\n\n | env=GXDIR={{RUN}}/tables/
# the end of the input: questions that would ask forever stop, the others take their default
eof_data              | gxdma | | | 1
eof_data_missing      | gxdma | | gxdma_dialogue/cross.dat | 1 | input=cross\n
eof_translation       | gxdma | | gxdma_dialogue/transbare.dat | 1 | input=transbare.dat\n
eof_alphabetize       | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/cross.map | 1 | input=cross.dat\ncross\nx
eof_overwrite         | gxdma | | gxdma_dialogue/cross.dat gxdma_dialogue/old.loc=cross.loc | 1 | input=cross.dat\n\n\n\n
eof_defaults          | gxdma | | gxdma_dialogue/cross.dat | 0 | input=cross.dat
# an error of a phase ends the dialogue
bad_header            | gxdma | | gxdma_dialogue/bad.dat | 1 | input=bad.dat\n
