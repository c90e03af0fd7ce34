SMOOTH input: test; threshold: 0.5
m04                 3
m09                 2
m09                 4
