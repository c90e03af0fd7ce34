SMOOTH input: t; threshold: 1
