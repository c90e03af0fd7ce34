SMOOTH input: t; threshold: 0.5
