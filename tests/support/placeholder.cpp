// Intentionally empty until the first shared helper lands.
