# gentrax plot rf and plot map: the heat map of the example's three groups and of a shuffled BC1,
# as PNG and SVG; the map of an order beside its estimate and beside a map of other group names;
# 1 and 8 threads draw the same heat map; failures write nothing.
# name | program | arguments | input files | exit status | options
rf_groups_png          | gentrax | plot rf cross.loc -o rf.png --width 600 --height 500          | gentrax_stats/cross.loc | 0
rf_shuffled_svg        | gentrax | plot rf bc.loc -o rf.svg --width 500 --height 400 --lod 8     | gentrax_map/bc.loc | 0
rf_threads_1           | gentrax | plot rf bc.loc -o rf.png --width 400 --height 300 -j 1        | gentrax_map/bc.loc | 0
rf_threads_8           | gentrax | plot rf bc.loc -o rf.png --width 400 --height 300 -j 8        | gentrax_map/bc.loc | 0
map_order_estimate     | gentrax | plot map ordered.map estimated.map -o maps.png --width 700 --height 400 | gentrax_map/ordered.map gentrax_map/estimated.map | 0
map_groups_order       | gentrax | plot map groups.map ordered.map -o maps.svg --width 600 --height 400 | gentrax_map/groups.map gentrax_map/ordered.map | 0
map_one_file           | gentrax | plot map ordered.map -o maps.png                              | gentrax_map/ordered.map | 2
map_too_small          | gentrax | plot map ordered.map f2.map -o maps.png --width 40 --height 40 | gentrax_map/ordered.map gentrax_map/f2.map | 2
rf_not_a_loc_file      | gentrax | plot rf f2.map -o rf.png                                      | gentrax_map/f2.map | 1
