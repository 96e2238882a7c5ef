// Placeholder translation unit for a service with no sources of its own yet.
