# gxdma: faults of the map file end the run before the output file is written.
# name | program | arguments | input files | exit status
comments_only      | gxdma | cross.dat m=comments    | gxdma_map/cross.dat gxdma_map/comments.map    | 1
no_group_first     | gxdma | cross.dat m=no_group    | gxdma_map/cross.dat gxdma_map/no_group.map    | 1
name_too_long      | gxdma | cross.dat m=long_name   | gxdma_map/cross.dat gxdma_map/long_name.map   | 1
no_position        | gxdma | cross.dat m=no_position | gxdma_map/cross.dat gxdma_map/no_position.map | 1
nan_position       | gxdma | cross.dat m=nan_position | gxdma_map/cross.dat gxdma_map/nan_position.map | 1
twice_in_group     | gxdma | cross.dat m=twice_in_group | gxdma_map/cross.dat gxdma_map/twice_in_group.map | 1
twice_across       | gxdma | cross.dat m=twice_across | gxdma_map/cross.dat gxdma_map/twice_across.map | 1
decreasing         | gxdma | cross.dat m=decreasing  | gxdma_map/cross.dat gxdma_map/decreasing.map  | 1
# an existing output file is left as it was
decreasing_keeps_output | gxdma | cross.dat m=decreasing o | gxdma_map/cross.dat gxdma_map/decreasing.map gxdma_map/no_group.map=cross.loc | 1
