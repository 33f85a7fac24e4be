/*
 * A small Java class: annotations, text blocks, literals.
 */
package demo.shapes;

import java.util.List;

/** A named circle. @since 1.0 */
@SuppressWarnings("unused")
public final class Circle implements Comparable<Circle> {
    private static final long LIMIT = 1_000_000;
    private static final int ODD = 1_000_; // not Java: "_" may not end a number
    private final double radius = 2.5e-3;
    private char unit = '\u00B5';

    @Override
    public int compareTo(final Circle other) {
        return Double.compare(radius, other.radius); // by size
    }

    String describe(@Deprecated List<String> names) {
        String json = """
            {"radius": 0x1F, "tag": "if"}
            """;
        return names.isEmpty() ? "tab\there \"quoted\"" : json + LIMIT;
    }
}
