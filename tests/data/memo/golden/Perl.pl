#!/usr/bin/perl
# A small Perl unit: variables, strings, commands, pod.
use strict;
use warnings;

my @items = (1, 2_000, 0x1F, 3.5e-2);
my %seen;
my $name = "world\t\"quoted\"";
my $raw = 'no $interpolation \' here';
my $out = `ls -l`;

sub greet {
    my ($who, $times) = @_;
    return unless defined $who;
    print "Hello, $who\n" x $times;
}

greet($name, scalar @items) if $name eq 'world';

=pod

Some documentation with "quotes" and 42.

=cut

print join(',', sort keys %seen), "\n";
print <<"END";
Hello "$name" # text
END
my $x = 1 << 3; # shift
