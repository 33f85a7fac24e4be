// C# fixture: records, verbatim strings and attributes.
#nullable enable
using System;
using System.Collections.Generic;

namespace Demo.Shapes
{
    /// <summary>A circle with a <c>Radius</c>.</summary>
    public sealed record Circle(double Radius)
    {
        #region Constants
        private const int Limit = 1_000_000;
        private const int Odd = 1_000_; // a separator may not end a number
        #endregion
        public double Area => Math.PI * Radius * Radius;

        /* Verbatim strings keep backslashes; "" is a quote. */
        public static string Describe(object? shape) => shape switch
        {
            Circle { Radius: > 0.5e3 } c => $"big {c.Radius}",
            null => @"C:\temp\""none""",
            _ => "tab\there 'q' \"dq\"",
        };

        public char First = 'x';
        public string Raw = """{"r": "no \escape"}""";
        public long Mask = 0xFF_FF;
        public bool IsSmall(IList<int> sizes) => sizes.Count < Limit && this != null;
    }
}
