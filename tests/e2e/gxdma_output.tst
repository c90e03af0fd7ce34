# gxdma: the output file, the removal of individuals, and what a failed run leaves.
# name            | program | arguments     | input files                        | exit
f2_example        | gxdma | cross.dat r=3   | gxdma/f2.dat=cross.dat               | 0
cp_example        | gxdma | cross.dat       | gxdma/cp_example.dat=cross.dat       | 0
top_comments      | gxdma | cross.dat s     | gxdma/out_comments.dat=cross.dat     | 0
long_comment_line | gxdma | cross.dat s     | gxdma/out_long.dat=cross.dat         | 0
all_removed       | gxdma | cross.dat r=1-12 | gxdma/f2.dat=cross.dat              | 0
cp_26_and_25      | gxdma | cross.dat       | gxdma/out_cp26.dat=cross.dat         | 0
cp_25_kept        | gxdma | cross.dat s r=26 | gxdma/out_cp26.dat=cross.dat        | 0
f2_lines_of_50    | gxdma | cross.dat s r=2,5 | gxdma/out_f2_60.dat=cross.dat      | 0
removal_list      | gxdma | cross.dat r=1,2,3,5,6,8 | gxdma/out_ten.dat=cross.dat  | 0
removal_range_and_one | gxdma | cross.dat r=3-5,9 | gxdma/out_ten.dat=cross.dat    | 0
removal_pair      | gxdma | cross.dat r=1;2 | gxdma/out_ten.dat=cross.dat          | 0
removal_last_pair | gxdma | cross.dat r=9\ -\ 10 | gxdma/out_ten.dat=cross.dat     | 0
removal_trailing_hyphen | gxdma | cross.dat r=5- | gxdma/out_ten.dat=cross.dat     | 0
removal_names_nobody | gxdma | cross.dat r=x | gxdma/out_ten.dat=cross.dat         | 0
removal_empty     | gxdma | cross.dat r=    | gxdma/out_ten.dat=cross.dat          | 0
removal_too_high  | gxdma | cross.dat r=-12 o | gxdma/out_ten.dat=cross.dat gxdma/f2.dat=cross.loc | 1
removal_zero      | gxdma | cross.dat r=0   | gxdma/out_ten.dat=cross.dat          | 1
replace_data_file | gxdma | cross.dat o=cross.dat o s | gxdma/f2.dat=cross.dat         | 0
write_error       | gxdma | cross.dat o=full.loc o s | gxdma/out_f2_60.dat=cross.dat full.loc->/dev/full | 1
output_is_folder  | gxdma | cross.dat o=sub.loc o s | gxdma/f2.dat=cross.dat sub.loc/  | 1
