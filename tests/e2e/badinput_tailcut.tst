# Tailcut on bad input: empty and binary logs, NUL bytes, a line of a megabyte, line ends,
# a path through a file and a full device.
# name | program | arguments | input files | exit status
empty_log              | Tailcut | t       | @empty=t.LOG                          | 1
garbage_log            | Tailcut | t       | badinput/garbage.bin=t.LOG            | 1
only_carriage_returns  | Tailcut | t       | badinput/only_cr.dat=t.LOG            | 1
# a NUL byte is copied like any other character
nul_in_name            | Tailcut | t       | badinput/nul.LOG=t.LOG                | 0
# a line of 1 MiB before the section is skipped
line_of_a_megabyte     | Tailcut | t       | badinput/long_line.txt=t.LOG          | 0
# only a carriage return ends a line: a log with line feeds alone is one line
lf_only                | Tailcut | t       | badinput/lf.LOG=t.LOG                 | 1
lone_cr                | Tailcut | t       | badinput/lone_cr.LOG=t.LOG            | 0
# a path through a file
log_through_file       | Tailcut | x.dat/t | badinput/lf.dat=x.dat                 | 3
# the map file on a full device
map_full_device        | Tailcut | t       | tailcut/three.LOG=t.LOG t.MAP->/dev/full | 101
