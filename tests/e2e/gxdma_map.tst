# gxdma orders the loci by a map file or by name. name | program | arguments | input files | exit status
# data: loc2 b A loc10 _x c LocD loc1; cross.map places c loc2 loc10 | LocD loc1, so b A _x are unmapped
# the four orders: a derived map file is used only when it exists
no_map             | gxdma | cross.dat         | gxdma_map/cross.dat                         | 0
alpha_no_map       | gxdma | cross.dat a       | gxdma_map/cross.dat                         | 0
map                | gxdma | cross.dat         | gxdma_map/cross.dat gxdma_map/cross.map            | 0
map_alpha          | gxdma | cross.dat a       | gxdma_map/cross.dat gxdma_map/cross.map            | 0
map_alpha_silent   | gxdma | cross.dat a s     | gxdma_map/cross.dat gxdma_map/cross.map            | 0
# every locus placed: no unmapped list, also when asked to alphabetize; group names in every form
map_all            | gxdma | cross.dat         | gxdma_map/cross.dat gxdma_map/names.map=cross.map  | 0
map_alpha_all      | gxdma | a cross.dat       | gxdma_map/cross.dat gxdma_map/names.map=cross.map  | 0
# empty groups between filled ones get their heading, trailing ones none
empty_groups       | gxdma | cross.dat m=empty | gxdma_map/cross.dat gxdma_map/empty.map            | 0
# a map that names none of the data's loci
foreign            | gxdma | cross.dat m=foreign.map | gxdma_map/cross.dat gxdma_map/foreign.map    | 0
# a line longer than 999 characters is read as two lines
long_line          | gxdma | cross.dat m=long_line | gxdma_map/cross.dat gxdma_map/long_line.map    | 0
# a map file as Tailcut writes it (CR LF, "chrom " and the base name, positions 0, 1, 1, ...)
tailcut            | gxdma | cross.dat m=CrossOfTwoParentLines.MAP | gxdma_map/cross.dat gxdma_map/CrossOfTwoParentLines.MAP | 0
# options: a bare name derives cross.map over an earlier m=
m_other_bare_missing | gxdma | m=other cross.dat | gxdma_map/cross.dat gxdma_map/cross.map=other.map | 1
m_other_bare       | gxdma | m=other cross.dat | gxdma_map/cross.dat gxdma_map/cross.map gxdma_map/names.map=other.map | 0
m_missing          | gxdma | cross.dat m=other | gxdma_map/cross.dat gxdma_map/cross.map            | 1
# "a" before and after "m=" both alphabetize the unmapped loci
a_before_m         | gxdma | cross.dat a m=other | gxdma_map/cross.dat gxdma_map/cross.map=other.map | 0
a_after_m          | gxdma | cross.dat m=other a | gxdma_map/cross.dat gxdma_map/cross.map=other.map | 0
# m=x a a: the second "a" asks for the alphabetical order; x.map is used only when it exists
m_x_a_a            | gxdma | cross.dat m=x a a | gxdma_map/cross.dat gxdma_map/cross.map            | 0
m_x_a_a_present    | gxdma | cross.dat m=x a a | gxdma_map/cross.dat gxdma_map/cross.map=x.map      | 0
