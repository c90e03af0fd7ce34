SMOOTH input: test; threshold: 0.5
m03                 3
m10                 2
m13                 2
m16                 4
m19                 4
