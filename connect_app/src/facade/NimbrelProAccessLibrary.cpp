// The shared cloud access library: the facade and the cloud SDK linked whole.
