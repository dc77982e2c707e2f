// Carries the precompiled header; the libraries reuse it.
