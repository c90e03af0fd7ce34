# Tailcut leaves an existing map file alone until the log is open; then the map file is
# emptied and holds what the run wrote before it stopped.
# name | program | arguments | input files | exit status
syntax                | Tailcut | t x     | tailcut/three.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
log_missing           | Tailcut | t       | nothinglost/old.MAP=t.MAP                         | 2
log_is_folder         | Tailcut | t       | t.LOG/ nothinglost/old.MAP=t.MAP                  | 5
no_start_line         | Tailcut | t       | tailcut/no_start.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
no_end_line           | Tailcut | t       | tailcut/eof_no_end_line.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
