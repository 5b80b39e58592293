// Placeholder so that the support library is never empty.
