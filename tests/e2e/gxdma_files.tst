# Which files gxdma reads and writes: only regular files are input files, names are taken
# whole, a name not found as given is found without regard to case in its folder.
# name | program | arguments | input files | exit status [| options]
# a device where an input file is expected is no file
data_device           | gxdma | s i=z.dat o=x          | z.dat->/dev/zero | 1
translation_device    | gxdma | s x.dat                | nothinglost/tr.dat=x.dat codes.tr->/dev/zero | 1
translation_opt_device| gxdma | s x.dat x=/dev/zero    | nothinglost/tr.dat=x.dat | 1
gxdir_device          | gxdma | s x.dat x=zero         | nothinglost/tr.dat=x.dat | 1 | env=GXDIR=/dev/
map_derived_device    | gxdma | s x.dat                | nothinglost/good.dat=x.dat x.map->/dev/zero | 0
map_named_device      | gxdma | s x.dat m=z            | nothinglost/good.dat=x.dat z.map->/dev/zero | 1
# an empty argument is an "f=" without a name
empty_argument        | gxdma | ''                     | | 1
empty_after_data      | gxdma | x.dat '' s             | nothinglost/good.dat=x.dat | 1
# a path of 100 characters: read and written whole; the files under its first 65 and 61
# characters (another folder) are not touched
path_100              | gxdma | s aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/cross.dat | nothinglost/good.dat=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/cross.dat nothinglost/double.dat=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbb nothinglost/decreasing.map=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbb.map | 0
# the map as the log-to-map cutter names it, and names in another case
map_upper             | gxdma | X.dat                  | nothinglost/good.dat=X.dat nothinglost/good.map=X.MAP | 0
map_first_in_order    | gxdma | s x.dat                | nothinglost/good.dat=x.dat nothinglost/good.map=X.MAP nothinglost/decreasing.map=x.Map | 0
map_named_case        | gxdma | s x.dat m=MAPS/g       | nothinglost/good.dat=x.dat nothinglost/good.map=MAPS/G.MAP | 0
data_case             | gxdma | x.DAT                  | nothinglost/good.dat=x.dat nothinglost/good.map=x.map | 0
translation_case      | gxdma | s x.dat                | nothinglost/tr.dat=x.dat gxdma_trans/codes.tr=Codes.TR | 0
# the output's existence test stays exact: X.LOC is not x.loc
output_exact          | gxdma | s x.dat                | nothinglost/good.dat=x.dat nothinglost/old.loc=X.LOC | 0
# the dialogue finds the data file in another case and derives the output name from the name given
dialogue_case         | gxdma |                        | nothinglost/good.dat=Cross.Dat | 0 | input=cross.dat\n\n\n\n
