SMOOTH input: w; threshold: 0.5
w01                 4
w10                 5
w11                 5
w16                 1
