#!/usr/bin/perl
# Reads a TAP stream with Perl's TAP::Parser, the parser prove uses, and
# prints what it made of it, one NAME=VALUE a line: the TAP version, the
# plan, the counts (skipped and TODO points among them), a bail out, parse
# errors, each test point's description and each comment, and for each
# failed test point the keys of its YAML block.
# Usage: tap_summary.pl FILE
use strict;
use warnings;
use TAP::Parser;

open(my $in, '<', $ARGV[0]) or die "$ARGV[0]: $!";
my $tap = do { local $/; <$in> };
$tap =~ s/\r\n/\n/g;  # a Windows program's lines
my $parser = TAP::Parser->new({ tap => $tap });
my ($bailed, $last_failed, @yaml, @names, @comments) = ('');
while (my $result = $parser->next) {
  if ($result->is_bailout) { $bailed = $result->explanation; }
  if ($result->is_comment) { push @comments, $result->comment; }
  if ($result->is_test) {
    $last_failed = !$result->is_ok;
    push @names, $result->description;
  }
  if ($result->is_yaml && $last_failed) {
    push @yaml, join(',', sort keys %{ $result->data });
  }
}
print "version=", $parser->version, "\n";
print "plan=", ($parser->plan // ''), "\n";
print "tests_run=", $parser->tests_run, "\n";
print "passed=", scalar($parser->passed), "\n";
print "failed=", scalar($parser->failed), "\n";
print "skipped=", scalar($parser->skipped), "\n";
print "todo=", scalar($parser->todo), "\n";
print "good_plan=", ($parser->is_good_plan ? 1 : 0), "\n";
print "parse_errors=", scalar($parser->parse_errors), "\n";
print "bailed=$bailed\n";
print "yaml=$_\n" for @yaml;
print "name=$_\n" for @names;
print "comment=$_\n" for @comments;
