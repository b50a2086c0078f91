// The ncursesw console (placeholder).
