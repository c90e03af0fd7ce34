# Tailcut: the log-to-map cutter. name | program | arguments | input files | exit status
# command line: exactly one argument
syntax_none        | Tailcut |           |                                  | 1
syntax_two         | Tailcut | one extra | tailcut/one.LOG                  | 1
# the log is opened before the map file is created
missing_log        | Tailcut | run       |                                  | 2
missing_folder     | Tailcut | nodir/run |                                  | 3
# a log that is a folder opens and cannot be read: a read error, as smooth gives for its input
log_is_folder      | Tailcut | run       | run.LOG/                         | 100
map_is_folder      | Tailcut | one       | tailcut/one.LOG one.MAP/         | 5
# a log whose name differs only in case is used; the map keeps the name as given
caseless           | Tailcut | run       | tailcut/one.LOG=run.log          | 0
caseless_two       | Tailcut | run       | tailcut/one.LOG=run.log tailcut/three.LOG=RUN.log | 0
caseless_folder    | Tailcut | sub/run   | tailcut/three.LOG=sub/Run.Log    | 0
# the start line and the data lines
one                | Tailcut | one       | tailcut/one.LOG                  | 0
three              | Tailcut | three     | tailcut/three.LOG                | 0
start_more         | Tailcut | start_more | tailcut/start_more.LOG          | 0
start_variants     | Tailcut | start_variants | tailcut/start_variants.LOG  | 0
second_blank       | Tailcut | second_blank | tailcut/second_blank.LOG      | 0
field_at_end       | Tailcut | field_at_end | tailcut/field_at_end.LOG      | 0
# the end of the log where the steps need more: a message, status 1, and no map file
no_start           | Tailcut | no_start  | tailcut/no_start.LOG             | 1
eof_after_start    | Tailcut | eof_after_start | tailcut/eof_after_start.LOG | 1
eof_in_scan        | Tailcut | eof_in_scan | tailcut/eof_in_scan.LOG        | 1
eof_in_line        | Tailcut | eof_in_line | tailcut/eof_in_line.LOG        | 1
eof_no_end_line    | Tailcut | eof_no_end_line | tailcut/eof_no_end_line.LOG | 1
# Ctrl-Z ends the log
ctrlz_before_start | Tailcut | ctrlz_before_start | tailcut/ctrlz_before_start.LOG | 1
ctrlz_after        | Tailcut | ctrlz_after | tailcut/ctrlz_after.LOG        | 0
ctrlz_in_section   | Tailcut | ctrlz_in_section | tailcut/ctrlz_in_section.LOG | 1
