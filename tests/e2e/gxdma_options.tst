# gxdma: the command-line options, the usage text, derived names and the file checks.
# name                | program | arguments                 | input files                          | exit
usage_question        | gxdma | cross.dat ?                 | gxdma/f2.dat=cross.dat                  | 0
usage_slash_question  | gxdma | /?                          |                                         | 0
usage_help_upper      | gxdma | H                           |                                         | 0
usage_help_word       | gxdma | cross.dat HeLp              | gxdma/f2.dat=cross.dat                  | 0
usage_after_error     | gxdma | i= ?                        |                                         | 1
dash_h_is_a_file      | gxdma | -h                          |                                         | 1
later_output_wins     | gxdma | cross.dat o=new             | gxdma/f2.dat=cross.dat                  | 0
later_name_wins       | gxdma | o=new cross.dat             | gxdma/f2.dat=cross.dat                  | 0
i_derives_nothing     | gxdma | i=cross.dat                 | gxdma/f2.dat=cross.dat                  | 1
d_and_l               | gxdma | D=cross.dat L=out.txt       | gxdma/f2.dat=cross.dat                  | 0
f_equals              | gxdma | F=cross.dat                 | gxdma/f2.dat=cross.dat                  | 0
derived_map_replaces  | gxdma | m=other cross.dat           | gxdma/f2.dat=cross.dat gxdma/f2.dat=other.map | 1
parent_directory      | gxdma | ..\\cross                   | gxdma/f2.dat=..\\cross                  | 0
map_name_with_dot     | gxdma | cross.dat m=..\\maps\\x     | gxdma/f2.dat=cross.dat                  | 1
existing_output       | gxdma | cross.dat                   | gxdma/f2.dat=cross.dat gxdma/f2.dat=cross.loc | 1
existing_output_force | gxdma | cross.dat o                 | gxdma/f2.dat=cross.dat gxdma/check_dh1.dat=cross.loc | 0
existing_before_data  | gxdma | missing.dat                 | gxdma/f2.dat=missing.loc                | 1
missing_data          | gxdma | missing.dat                 |                                         | 1
silent                | gxdma | s cross.dat                 | gxdma/f2.dat=cross.dat                  | 0
silent_word           | gxdma | cross.dat SILENT            | gxdma/f2.dat=cross.dat                  | 0
empty_d               | gxdma | d=                          |                                         | 1
empty_m               | gxdma | cross.dat m=                | gxdma/f2.dat=cross.dat                  | 1
empty_o               | gxdma | cross.dat o=                | gxdma/f2.dat=cross.dat                  | 1
empty_l               | gxdma | cross.dat l=                | gxdma/f2.dat=cross.dat                  | 1
empty_x               | gxdma | cross.dat x=                | gxdma/f2.dat=cross.dat                  | 1
empty_f               | gxdma | f=                          |                                         | 1
no_data_file          | gxdma | a o s                       |                                         | 1
output_name_long      | gxdma | cross.dat o=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnop | gxdma/f2.dat=cross.dat | 0
data_name_long        | gxdma | i=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnop.dat o=x | | 1
