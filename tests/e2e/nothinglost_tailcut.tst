# Tailcut replaces an existing map file only after a complete run: a run that stops early
# leaves the old map as it was, and makes none where there was none.
# name | program | arguments | input files | exit status
syntax                | Tailcut | t x     | tailcut/three.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
log_missing           | Tailcut | t       | nothinglost/old.MAP=t.MAP                         | 2
log_is_folder         | Tailcut | t       | t.LOG/ nothinglost/old.MAP=t.MAP                  | 100
no_start_line         | Tailcut | t       | tailcut/no_start.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
no_end_line           | Tailcut | t       | tailcut/eof_no_end_line.LOG=t.LOG nothinglost/old.MAP=t.MAP | 1
