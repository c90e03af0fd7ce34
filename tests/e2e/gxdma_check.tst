# gxdma: the validation report in the output file and the marks of illegal values.
# name          | program | arguments | input files                      | exit
cp_rules        | gxdma | cross.dat s | gxdma/check_cp.dat=cross.dat      | 0
cp_two_bad_segregation | gxdma | cross.dat s | gxdma/check_cp_two_seg.dat=cross.dat | 0
dh_rules        | gxdma | cross.dat s | gxdma/check_dh.dat=cross.dat      | 0
dh1_no_phase    | gxdma | cross.dat s | gxdma/check_dh1.dat=cross.dat     | 0
bc1_to_b        | gxdma | cross.dat s | gxdma/check_bc1_b.dat=cross.dat   | 0
bc1_undetermined | gxdma | cross.dat s | gxdma/check_bc1_none.dat=cross.dat | 0
ri_classification | gxdma | cross.dat s | gxdma/check_ri.dat=cross.dat    | 0
f2_three_errors | gxdma | cross.dat s | gxdma/check_f2_three.dat=cross.dat | 0
f2_clean        | gxdma | cross.dat s | gxdma/f2.dat=cross.dat            | 0
