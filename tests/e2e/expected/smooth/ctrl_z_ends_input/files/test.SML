SMOOTH input: test; threshold: 0.5
loc1                2
loc2                2
