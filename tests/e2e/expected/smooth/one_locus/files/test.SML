SMOOTH input: test; threshold: 0.5
